// The widget of the dialogue view (RichEdit1): a read-only, one-column table
// of coloured lines. Long lines wrap for display only; a line of the model
// stays one row. Row heights are measured once per line and again only when
// the view's width changes, so an append costs the same at 100 000 lines as
// at ten; the newest line is kept in sight, after every append and every
// change of the view's size.
#ifndef BESEDKA_WINDOW_DIALOGUE_VIEW_WIDGET_H_
#define BESEDKA_WINDOW_DIALOGUE_VIEW_WIDGET_H_

#include <QTableView>
#include <vector>

namespace besedka {

class DialogueViewModel;

class DialogueViewWidget : public QTableView {
  Q_OBJECT

 public:
  // Shows `model`, which must outlive the widget.
  explicit DialogueViewWidget(DialogueViewModel* model, QWidget* parent = nullptr);

  // The background behind the lines.
  void SetBackground(const QColor& colour);
  QColor Background() const;

  // Pixels between the text and the left and right edges of the view.
  static constexpr int kTextMargin = 2;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void RowsInserted(int first, int last);
  void RowsRemoved(int first, int last);
  void ModelReset();
  // The height of `row` at the current width: one line unless it wraps.
  int RowHeight(int row) const;
  int TextWidth() const;
  void RelayoutAll();
  void ScrollToNewestSoon();

  DialogueViewModel* model_;
  std::vector<int> natural_widths_;  // unwrapped width of each row's text
  int line_height_ = 0;
  int laid_out_width_ = -1;
  bool scroll_pending_ = false;
};

}  // namespace besedka

#endif  // BESEDKA_WINDOW_DIALOGUE_VIEW_WIDGET_H_
