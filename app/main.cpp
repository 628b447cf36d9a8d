// besedka: the conversation in its window. Runs in the current folder, which
// must hold the data folder Base/.
#include <QApplication>
#include <QLineEdit>

#include "platform/clock.h"
#include "platform/real_disk.h"
#include "selfdialogue/unit2.h"
#include "shell/message_box_sink.h"
#include "shell/qt_text.h"
#include "shell/unit1.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // The title of error boxes shown before the window exists.
  QApplication::setApplicationDisplayName(QStringLiteral("Беседка"));
  besedka::RealDisk disk;
  besedka::SystemClock clock;
  besedka::MessageBoxSink errors;

  besedka::TForm1 form1(&disk, &clock, &errors);
  errors.set_parent(&form1);
  besedka::TForm2 form2;
  // The editor goes with the main window, shown or hidden.
  form2.setAttribute(Qt::WA_QuitOnClose, false);

  // The replies of the Cpu\Cpu mode go wherever the path field says, as it is
  // typed.
  QObject::connect(form2.Edit1, &QLineEdit::textChanged, &form1, [&](const QString& path) {
    form1.conversation().exchange_path() = besedka::ToCp1251(path);
  });
  QObject::connect(&form1, &besedka::TForm1::EditorRequested, &form2, [&] {
    form2.show();
    form2.raise();
    form2.activateWindow();
  });

  QObject::connect(&form2, &besedka::TForm2::EditingEnded, &form1, [&] {
    form1.SetPollerRunning(true);
    form1.show();
  });

  form1.show();
  return app.exec();
}
