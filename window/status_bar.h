// StatusBar1: a bar of three sunken panels, 150 and 280 pixels wide, the
// third taking the rest.
#ifndef BESEDKA_WINDOW_STATUS_BAR_H_
#define BESEDKA_WINDOW_STATUS_BAR_H_

#include <QFrame>
#include <QString>
#include <array>

class QLabel;

namespace besedka {

class StatusBar : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kPanelCount = 3;

  explicit StatusBar(QWidget* parent = nullptr);

  // `panel` is 0, 1 or 2.
  void SetPanelText(int panel, const QString& text);
  QString PanelText(int panel) const;
  QLabel* Panel(int panel) const { return panels_[static_cast<size_t>(panel)]; }

 private:
  std::array<QLabel*, kPanelCount> panels_{};
};

}  // namespace besedka

#endif  // BESEDKA_WINDOW_STATUS_BAR_H_
