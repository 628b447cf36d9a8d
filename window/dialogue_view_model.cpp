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
    : QAbstractListModel(parent), view_(view) {
  lines_.reserve(view_->Count());
  for (size_t i = 0; i < view_->Count(); ++i) {
    lines_.push_back(Line{FromCp1251(view_->Line(i).text), ToQColor(view_->Line(i).colour)});
  }
  view_->SetObserver(this);
}

DialogueViewModel::~DialogueViewModel() { view_->SetObserver(nullptr); }

int DialogueViewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant DialogueViewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Line& line = lines_[static_cast<size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      return line.text;
    case Qt::ForegroundRole:
      return QBrush(line.colour);
    default:
      return {};
  }
}

void DialogueViewModel::LineAppended(const ViewLine& line) {
  const int row = rowCount();
  beginInsertRows(QModelIndex(), row, row);
  lines_.push_back(Line{FromCp1251(line.text), ToQColor(line.colour)});
  endInsertRows();
}

void DialogueViewModel::LastLineDeleted() {
  if (lines_.empty()) return;
  const int row = rowCount() - 1;
  beginRemoveRows(QModelIndex(), row, row);
  lines_.pop_back();
  endRemoveRows();
}

void DialogueViewModel::Cleared() {
  beginResetModel();
  lines_.clear();
  endResetModel();
}

}  // namespace besedka
