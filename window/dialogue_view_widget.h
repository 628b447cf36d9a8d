// The widget of the dialogue view (RichEdit1): a read-only, one-column table
// of coloured lines. Long lines wrap for display only; a line of the model
// stays one row. Row heights are measured once per line and again only when
// the view's width changes, so an append costs the same at 100 000 lines as
// at ten; the newest line is kept in sight, after every append and every
// change of the view's size.
#ifndef BESEDKA_WINDOW_DIALOGUE_VIEW_WIDGET_H_
#define BESEDKA_WINDOW_DIALOGUE_VIEW_WIDGET_H_

#include <QString>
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

  // The lines as a screen reader takes them (dialogue_view_accessible.h):
  // one text, each line followed by "\n".
  int LineCount() const;
  QString Line(int row) const;
  // Where `row` starts in that text; LineCount() gives the text's length.
  int TextStart(int row) const;
  // The line that holds `offset`, the last one past the end; 0 when empty.
  int RowAt(int offset) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void RowsInserted(int first, int last);
  void RowsRemoved(int first, int last);
  // Tells screen readers of lines added at the end or taken from it.
  void AnnounceInserted(int first, int last);
  void AnnounceRemoved(int first, int last);
  void ModelReset();
  // The height of `row` at the current width: one line unless it wraps.
  int RowHeight(int row) const;
  int TextWidth() const;
  void RelayoutAll();
  void ScrollToNewestSoon();

  DialogueViewModel* model_;
  std::vector<int> natural_widths_;  // unwrapped width of each row's text
  std::vector<int> text_ends_;       // where each row's "\n" ends in the whole text
  QString removing_;                 // the lines on their way out, while heard
  int line_height_ = 0;
  int laid_out_width_ = -1;
  bool scroll_pending_ = false;
};

}  // namespace besedka

#endif  // BESEDKA_WINDOW_DIALOGUE_VIEW_WIDGET_H_
