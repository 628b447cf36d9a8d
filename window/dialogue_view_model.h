// The dialogue view (RichEdit1) as a Qt model: one row per line of the
// conversation's DialogueView, each with its own colour. The model mirrors
// the list through the view's observer, so appending, deleting the last line
// and clearing stay cheap however many lines the view holds.
#ifndef BESEDKA_WINDOW_DIALOGUE_VIEW_MODEL_H_
#define BESEDKA_WINDOW_DIALOGUE_VIEW_MODEL_H_

#include <QAbstractListModel>
#include <QColor>
#include <QString>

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

  QString Text(int row) const;
  QColor Colour(int row) const;

  // DialogueView::Observer
  void LineAppended(const ViewLine& line) override;
  void LastLineDeleted() override;
  void Cleared() override;

 private:
  // The lines are the view's own, converted when shown; the model counts
  // those it has told its views of, which the view may have passed already.
  DialogueView* view_;
  int rows_ = 0;
};

}  // namespace besedka

#endif  // BESEDKA_WINDOW_DIALOGUE_VIEW_MODEL_H_
