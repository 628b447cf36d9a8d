/*
 * Shows the dialogue as a one-column table and measures the rows itself. Two vectors run parallel
 * to the model's rows: natural_widths_ tells whether a row must wrap at the current width, and
 * text_ends_ holds running text lengths, from which offsets and rows are found. Model signals keep
 * both in step, and the accessibility events take their offsets from them. Appends and resizes
 * both ask for a deferred scroll to the end.
 */
#include "window/dialogue_view_widget.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <utility>

#include "window/dialogue_view_accessible.h"
#include "window/dialogue_view_model.h"

namespace besedka {

namespace {

// Shared by measuring and painting: if the two wrapped differently, a row's height would not fit
// its text.
QTextOption WrapOption() {
  QTextOption option(Qt::AlignLeft | Qt::AlignTop);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  return option;
}

// The height of `text` laid out in `width` pixels, as the delegate paints it.
int WrappedHeight(const QFont& font, const QString& text, int width) {
  QTextLayout layout(text, font);
  layout.setTextOption(WrapOption());
  qreal height = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    height += line.height();
  }
  layout.endLayout();
  // Rounded up, so a fractional height does not cut the last line.
  return static_cast<int>(std::ceil(height));
}

// Paints a line in its own colour, wrapped at word boundaries (anywhere in a
// word longer than the view is wide). No selection, no focus frame.
class LineDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    painter->save();
    painter->setFont(option.font);
    painter->setPen(index.data(Qt::ForegroundRole).value<QBrush>().color());
    // The same margins that TextWidth() subtracts; change both together.
    const QRectF rect = option.rect.adjusted(DialogueViewWidget::kTextMargin, 0,
                                             -DialogueViewWidget::kTextMargin, 0);
    painter->drawText(rect, index.data(Qt::DisplayRole).toString(), WrapOption());
    painter->restore();
  }
};

}  // namespace

// The order matters. setModel() comes before the connections, so the table's own handlers run
// first and a new row's header section exists when RowsInserted() sets its height. line_height_
// must be known before the closing ModelReset(), which measures the lines the model already holds.
DialogueViewWidget::DialogueViewWidget(DialogueViewModel* model, QWidget* parent)
    : QTableView(parent), model_(model) {
  InstallDialogueViewAccessibility();
  setModel(model_);
  setItemDelegate(new LineDelegate(this));
  horizontalHeader()->hide();
  horizontalHeader()->setStretchLastSection(true);
  verticalHeader()->hide();
  // The style's minimum could be taller than one line of text.
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  setShowGrid(false);
  setWordWrap(true);
  setTextElideMode(Qt::ElideNone);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // A fixed scroll bar keeps the text width, and so every row height, stable.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

  line_height_ = QFontMetrics(font()).height();
  verticalHeader()->setDefaultSectionSize(line_height_);

  connect(model_, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) {
            // Measured first: AnnounceInserted() takes its offsets from text_ends_.
            RowsInserted(first, last);
            AnnounceInserted(first, last);
          });
  connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
          [this](const QModelIndex&, int first, int last) {
            if (ViewAccessibilityHeard()) {
              removing_.clear();
              for (int row = first; row <= last; ++row) removing_ += model_->Text(row) + u'\n';
            }
          });
  connect(model_, &QAbstractItemModel::rowsRemoved, this,
          [this](const QModelIndex&, int first, int last) {
            // The lines are still counted in text_ends_ while their removal is announced.
            AnnounceRemoved(first, last);
            RowsRemoved(first, last);
          });
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { ModelReset(); });
  ModelReset();
}

void DialogueViewWidget::SetBackground(const QColor& colour) {
  QPalette p = palette();
  p.setColor(QPalette::Base, colour);
  p.setColor(QPalette::Window, colour);
  setPalette(p);
}

QColor DialogueViewWidget::Background() const { return palette().color(QPalette::Base); }

int DialogueViewWidget::TextWidth() const {
  // At least 1 even in a very narrow view; a viewport of 300 pixels leaves 296 for text.
  return std::max(1, viewport()->width() - 2 * kTextMargin);
}

int DialogueViewWidget::RowHeight(int row) const {
  const int width = TextWidth();
  // A line that fits unwrapped needs no text layout, which is the costly part.
  if (natural_widths_[static_cast<size_t>(row)] <= width) return line_height_;
  return std::max(line_height_, WrappedHeight(font(), model_->Text(row), width));
}

int DialogueViewWidget::LineCount() const { return static_cast<int>(text_ends_.size()); }

QString DialogueViewWidget::Line(int row) const { return model_->Text(row); }

int DialogueViewWidget::TextStart(int row) const {
  return row <= 0 ? 0 : text_ends_[static_cast<size_t>(row - 1)];
}

int DialogueViewWidget::RowAt(int offset) const {
  // The first row whose "\n" ends after `offset`.
  const auto it = std::upper_bound(text_ends_.begin(), text_ends_.end(), offset);
  // The lines "ab" and "c" give the ends 3 and 5: offset 2 falls in row 0, offset 3 in row 1, and
  // offset 5 is past both ends and is clamped to row 1. In an empty view the min gives -1 and the
  // max turns it into 0.
  const int row = static_cast<int>(it - text_ends_.begin());
  return std::max(0, std::min(row, LineCount() - 1));
}

// Expects rows added at the end: resizing grows the vectors there, and the ends of later rows are
// not shifted. Rows are taken in ascending order because TextStart(row) reads the end stored for
// the row before.
void DialogueViewWidget::RowsInserted(int first, int last) {
  const QFontMetrics metrics(font());
  natural_widths_.resize(static_cast<size_t>(model_->rowCount()));
  text_ends_.resize(static_cast<size_t>(model_->rowCount()));
  for (int row = first; row <= last; ++row) {
    const QString text = model_->Text(row);
    natural_widths_[static_cast<size_t>(row)] = metrics.horizontalAdvance(text);
    text_ends_[static_cast<size_t>(row)] = TextStart(row) + static_cast<int>(text.size()) + 1;
    const int height = RowHeight(row);
    if (height != line_height_) setRowHeight(row, height);
  }
  ScrollToNewestSoon();
}

// last is inclusive, hence the + 1. The rows must be the final ones, since the ends of rows after
// them are not reduced.
void DialogueViewWidget::RowsRemoved(int first, int last) {
  natural_widths_.erase(natural_widths_.begin() + first, natural_widths_.begin() + last + 1);
  text_ends_.erase(text_ends_.begin() + first, text_ends_.begin() + last + 1);
}

void DialogueViewWidget::AnnounceInserted(int first, int last) {
  if (!ViewAccessibilityHeard()) return;
  // Line by line, in their order: each is a phrase of its own to be spoken.
  for (int row = first; row <= last; ++row) {
    QAccessibleTextInsertEvent event(this, TextStart(row), model_->Text(row) + u'\n');
    NotifyViewAccessibility(&event);
  }
}

void DialogueViewWidget::AnnounceRemoved(int first, int) {
  if (!ViewAccessibilityHeard() || removing_.isEmpty()) return;
  // exchange() empties removing_ as it hands over the text, so a later removal does not announce
  // the same lines again.
  QAccessibleTextRemoveEvent event(this, TextStart(first), std::exchange(removing_, QString()));
  NotifyViewAccessibility(&event);
}

// Starts from nothing and announces nothing; rows already in the model are measured as if just
// inserted.
void DialogueViewWidget::ModelReset() {
  natural_widths_.clear();
  text_ends_.clear();
  const int rows = model_->rowCount();
  if (rows > 0) RowsInserted(0, rows - 1);
}

void DialogueViewWidget::RelayoutAll() {
  laid_out_width_ = viewport()->width();
  // Header updates off: each resize would otherwise recount every row's
  // position, which is quadratic over a long conversation.
  verticalHeader()->setUpdatesEnabled(false);
  for (int row = 0; row < model_->rowCount(); ++row) setRowHeight(row, RowHeight(row));
  verticalHeader()->setUpdatesEnabled(true);
}

void DialogueViewWidget::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  // A change of height alone leaves the wrapping as it was.
  if (viewport()->width() != laid_out_width_) RelayoutAll();
  // A new size (full screen and back) changes the rows' heights and the
  // page: the newest line stays in sight, as after every append.
  if (model_->rowCount() > 0) ScrollToNewestSoon();
}

void DialogueViewWidget::ScrollToNewestSoon() {
  // One scroll per burst of appends, after they are all in.
  if (scroll_pending_) return;
  scroll_pending_ = true;
  // A zero timer fires once control is back in the event loop; with this as its context, the call
  // is dropped if the widget dies first. The flag is cleared before scrolling, so a later append
  // can ask again.
  QTimer::singleShot(0, this, [this] {
    scroll_pending_ = false;
    scrollToBottom();
  });
}

}  // namespace besedka
