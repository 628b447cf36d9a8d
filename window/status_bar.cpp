#include "window/status_bar.h"

#include <QHBoxLayout>
#include <QLabel>

namespace besedka {

StatusBar::StatusBar(QWidget* parent) : QFrame(parent) {
  // Zero margins and spacing: the panels get exactly their widths.
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  constexpr int kWidths[kPanelCount] = {150, 280, 0};  // 0: the rest
  for (int i = 0; i < kPanelCount; ++i) {
    auto* label = new QLabel(this);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setIndent(2);
    label->setTextFormat(Qt::PlainText);
    if (kWidths[i] > 0) {
      label->setFixedWidth(kWidths[i]);
      layout->addWidget(label);
    } else {
      // A long text is cut off rather than widening the bar.
      label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      layout->addWidget(label, 1);
    }
    panels_[static_cast<size_t>(i)] = label;
  }
}

void StatusBar::SetPanelText(int panel, const QString& text) { Panel(panel)->setText(text); }

QString StatusBar::PanelText(int panel) const { return Panel(panel)->text(); }

}  // namespace besedka
