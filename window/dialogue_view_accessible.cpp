/*
 * Gives assistive tools a live view of a DialogueViewWidget: a factory registered with Qt builds a
 * ViewAccessible for the widget, which answers both as a table and as one text. Neither it nor its
 * LineCells store line text; they ask the widget, whose row and offset bookkeeping must therefore
 * be up to date before an event is sent. Cells are made on demand and remembered by row until the
 * ViewAccessible is destroyed. Events leave through NotifyViewAccessibility(), which feeds the
 * test listener and then Qt.
 */
#include "window/dialogue_view_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <utility>

#include "window/dialogue_view_widget.h"

namespace besedka {
namespace {

std::function<void(QAccessibleEvent*)>& Listener() {
  static std::function<void(QAccessibleEvent*)> listener;
  return listener;
}

// One line of the view, read live: a cell kept for a line that an undo took
// away is simply no longer valid, and is good again once a line is there.
class LineCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  LineCell(DialogueViewWidget* view, int row) : view_(view), row_(row) {}

  // view_ is tested first because it turns null when the widget is destroyed. A negative row is
  // not checked for: child() makes no such cell.
  bool isValid() const override { return view_ && row_ < view_->LineCount(); }
  QObject* object() const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(view_.data());
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name && isValid() ? view_->Line(row_) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  // visualRect() answers in viewport coordinates, while accessibility clients expect screen
  // coordinates.
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect local = view_->visualRect(view_->model()->index(row_, 0));
    return QRect(view_->viewport()->mapToGlobal(local.topLeft()), local.size());
  }
  QAccessible::Role role() const override { return QAccessible::Cell; }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.readOnly = true;
    // An invalid cell must stop at the first test: the second one dereferences view_.
    if (!isValid() ||
        !view_->viewport()->rect().intersects(view_->visualRect(view_->model()->index(row_, 0)))) {
      state.invisible = true;
    }
    return state;
  }
  // tableCellInterface() works through this cast, and ViewAccessible::indexOfChild() relies on it
  // to read a cell's row.
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::TableCellInterface
               ? static_cast<QAccessibleTableCellInterface*>(this)
               : nullptr;
  }

  // QAccessibleTableCellInterface
  bool isSelected() const override { return false; }
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return 0; }
  int rowIndex() const override { return row_; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return parent(); }

 private:
  QPointer<DialogueViewWidget> view_;
  int row_;
};

class ViewAccessible : public QAccessibleWidget,
                       public QAccessibleTableInterface,
                       public QAccessibleTextInterface {
 public:
  explicit ViewAccessible(DialogueViewWidget* view)
      : QAccessibleWidget(view, QAccessible::Table), view_(view) {}
  // Registering handed the cells to Qt's cache, so they are deleted through their ids rather than
  // with delete.
  ~ViewAccessible() override {
    for (QAccessible::Id id : std::as_const(cells_)) QAccessible::deleteAccessibleInterface(id);
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    return state;
  }

  // The lines are the children: the scroll bars and the hidden headers are
  // the widget's business.
  int childCount() const override { return view_->LineCount(); }
  // Returns the same object for a row each time. The range test comes before the lookup, since
  // after an undo a remembered cell may exist for a row that is gone. If a line is appended there
  // later, the old cell serves it, because it holds a row number and no text.
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= view_->LineCount()) return nullptr;
    auto it = cells_.constFind(index);
    if (it != cells_.constEnd()) return QAccessible::accessibleInterface(*it);
    auto* cell = new LineCell(view_, index);
    cells_.insert(index, QAccessible::registerAccessibleInterface(cell));
    return cell;
  }
  // Qt declares tableCellInterface() non-const, hence the cast. Comparing parents keeps out cells
  // that belong to another table.
  int indexOfChild(const QAccessibleInterface* child) const override {
    const QAccessibleTableCellInterface* cell =
        const_cast<QAccessibleInterface*>(child)->tableCellInterface();
    return cell != nullptr && child->parent() == this ? cell->rowIndex() : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const QModelIndex index = view_->indexAt(view_->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(index.row()) : nullptr;
  }

  // QAccessibleTableInterface: one column, nothing selectable.
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QString columnDescription(int) const override { return {}; }
  QString rowDescription(int) const override { return {}; }
  int columnCount() const override { return 1; }
  int rowCount() const override { return view_->LineCount(); }
  QAccessibleInterface* cellAt(int row, int column) const override {
    return column == 0 ? child(row) : nullptr;
  }
  int selectedCellCount() const override { return 0; }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return 0; }
  QList<QAccessibleInterface*> selectedCells() const override { return {}; }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override { return {}; }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int) const override { return false; }
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent*) override {}

  // QAccessibleTextInterface: the lines, each followed by "\n".
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  // The start of the row after the last one is the length: the lines "ab" and "c" give 3 + 2 = 5.
  int characterCount() const override { return view_->TextStart(view_->LineCount()); }
  // Clamps the range, then collects it line by line. With the lines "ab" and "c", text(1, 4)
  // begins in row 0 at from = 1 and takes "b\n", which moves start to 3, then takes "c" from row
  // 1. An empty view or a reversed range skips the loop and gives an empty string.
  QString text(int start, int end) const override {
    start = std::max(start, 0);
    end = std::min(end, characterCount());
    QString text;
    for (int row = view_->RowAt(start); start < end; ++row) {
      const QString line = view_->Line(row) + u'\n';
      const int from = start - view_->TextStart(row);
      const int count = std::min(static_cast<int>(line.size()) - from, end - start);
      text += line.mid(from, count);
      start += count;
    }
    return text;
  }
  // The rectangle is the whole line's, not one character's; an empty view has no child and gives a
  // null rectangle.
  QRect characterRect(int offset) const override {
    QAccessibleInterface* line = child(view_->RowAt(offset));
    return line != nullptr ? line->rect() : QRect();
  }
  // Precise to the line: the offset is that of the line's first character, or -1 where there is no
  // line.
  int offsetAtPoint(const QPoint& point) const override {
    const QModelIndex index = view_->indexAt(view_->viewport()->mapFromGlobal(point));
    return index.isValid() ? view_->TextStart(index.row()) : -1;
  }
  void scrollToSubstring(int start, int) override {
    if (view_->LineCount() > 0) view_->scrollTo(view_->model()->index(view_->RowAt(start), 0));
  }
  QString attributes(int offset, int* start, int* end) const override {
    // No attributes are reported, but the range still spans a whole line with its "\n". The min
    // keeps the end of the last line at the text's length, and an empty view gets 0 and 0.
    const int row = view_->RowAt(offset);
    *start = view_->TextStart(row);
    *end = view_->TextStart(std::min(row + 1, view_->LineCount()));
    return {};
  }

 private:
  DialogueViewWidget* view_;
  // Mutable because the const child() fills it.
  mutable QHash<int, QAccessible::Id> cells_;
};

// Null leaves the object to Qt's other factories.
QAccessibleInterface* MakeViewAccessible(const QString&, QObject* object) {
  auto* view = qobject_cast<DialogueViewWidget*>(object);
  return view != nullptr ? new ViewAccessible(view) : nullptr;
}

}  // namespace

void InstallDialogueViewAccessibility() {
  // installFactory() returns nothing; the comma expression gives the static a value, and its
  // initialiser runs once.
  static const bool installed = (QAccessible::installFactory(MakeViewAccessible), true);
  (void)installed;
}

bool ViewAccessibilityHeard() { return QAccessible::isActive() || Listener() != nullptr; }

void NotifyViewAccessibility(QAccessibleEvent* event) {
  // Delivery is direct and the event may live on the caller's stack, so a listener must not keep
  // the pointer.
  if (Listener()) Listener()(event);
  QAccessible::updateAccessibility(event);
}

void SetViewAccessibilityListenerForTesting(std::function<void(QAccessibleEvent*)> listener) {
  Listener() = std::move(listener);
}

}  // namespace besedka
