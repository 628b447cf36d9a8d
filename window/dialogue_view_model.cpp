/*
 * Presents the lines of a DialogueView as a Qt list. The constructor registers the model as the
 * view's observer, and each observer call becomes the matching begin/end pair around a change of
 * rows_. Since rows_ counts what attached widgets have been told, it may differ from the view's
 * own count while a change is being announced.
 */
#include "window/dialogue_view_model.h"

#include <QBrush>

#include "window/qt_text.h"

namespace besedka {

QColor ToQColor(Rgb rgb) {
  return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                static_cast<int>(rgb & 0xFF));
}

Rgb ToRgb(const QColor& colour) {
  return (static_cast<Rgb>(colour.red()) << 16) | (static_cast<Rgb>(colour.green()) << 8) |
         static_cast<Rgb>(colour.blue());
}

DialogueViewModel::DialogueViewModel(DialogueView* view, QObject* parent)
    : QAbstractListModel(parent), view_(view), rows_(static_cast<int>(view->Count())) {
  view_->SetObserver(this);
}

// Detached so that the view, which outlives the model, does not call a dead observer.
DialogueViewModel::~DialogueViewModel() { view_->SetObserver(nullptr); }

int DialogueViewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

QString DialogueViewModel::Text(int row) const {
  return FromCp1251(view_->Text(static_cast<size_t>(row)));
}

QColor DialogueViewModel::Colour(int row) const {
  return ToQColor(view_->Colour(static_cast<size_t>(row)));
}

QVariant DialogueViewModel::data(const QModelIndex& index, int role) const {
  // A line the view has just dropped may still be asked for while the
  // removal is being told.
  if (!index.isValid() || index.row() >= rowCount() ||
      static_cast<size_t>(index.row()) >= view_->Count()) {
    return {};
  }
  switch (role) {
    case Qt::DisplayRole:
      return Text(index.row());
    case Qt::ForegroundRole:
      return QBrush(Colour(index.row()));
    default:
      return {};
  }
}

void DialogueViewModel::LineAppended(const ViewLine&) {
  // With three lines known, the new one is announced as row 3; rows_ must change between begin and
  // end.
  beginInsertRows(QModelIndex(), rows_, rows_);
  ++rows_;
  endInsertRows();
}

void DialogueViewModel::LastLineDeleted() {
  // An empty model would otherwise announce the removal of row -1.
  if (rows_ == 0) return;
  beginRemoveRows(QModelIndex(), rows_ - 1, rows_ - 1);
  --rows_;
  endRemoveRows();
}

void DialogueViewModel::Cleared() {
  beginResetModel();
  rows_ = 0;
  endResetModel();
}

}  // namespace besedka
