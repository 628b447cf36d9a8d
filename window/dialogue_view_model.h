// The dialogue view (RichEdit1) as a Qt model: one row per line of the
// conversation's DialogueView, each with its own colour. The model mirrors
// the list through the view's observer, so appending, deleting the last line
// and clearing stay cheap however many lines the view holds.
#ifndef BESEDKA_WINDOW_DIALOGUE_VIEW_MODEL_H_
#define BESEDKA_WINDOW_DIALOGUE_VIEW_MODEL_H_

#include <QAbstractListModel>
#include <QColor>
#include <QString>
#include <vector>

#include "conversation/conversation.h"

namespace besedka {

QColor ToQColor(Rgb rgb);
Rgb ToRgb(const QColor& colour);

class DialogueViewModel : public QAbstractListModel, public DialogueView::Observer {
  Q_OBJECT

 public:
  // Observes `view` (which must outlive the model) and shows what it holds.
  explicit DialogueViewModel(DialogueView* view, QObject* parent = nullptr);
  ~DialogueViewModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  // DisplayRole: the line as QString; ForegroundRole: its colour.
  QVariant data(const QModelIndex& index, int role) const override;

  const QString& Text(int row) const { return lines_[static_cast<size_t>(row)].text; }
  QColor Colour(int row) const { return lines_[static_cast<size_t>(row)].colour; }

  // DialogueView::Observer
  void LineAppended(const ViewLine& line) override;
  void LastLineDeleted() override;
  void Cleared() override;

 private:
  struct Line {
    QString text;  // converted once, when appended
    QColor colour;
  };

  DialogueView* view_;
  std::vector<Line> lines_;
};

}  // namespace besedka

#endif  // BESEDKA_WINDOW_DIALOGUE_VIEW_MODEL_H_
