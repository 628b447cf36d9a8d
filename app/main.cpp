// besedka: the conversation in its window. Runs in the current folder, or the
// one --dir names, which must hold the data folder Base/.
#include <QApplication>

#include "app/window_options.h"
#include "platform/clock.h"
#include "platform/process_memory.h"
#include "platform/real_disk.h"
#include "window/editor_dialog.h"
#include "window/editor_wiring.h"
#include "window/main_window.h"
#include "window/message_box_sink.h"

int main(int argc, char* argv[]) {
  if (const std::optional<int> status = besedka::HandleWindowOptions(argc, argv)) return *status;
  besedka::ReturnLargeBlocksToTheSystem();
  QApplication app(argc, argv);
  // The title of error boxes shown before the window exists.
  QApplication::setApplicationDisplayName(QStringLiteral("Беседка"));
  besedka::RealDisk disk;
  besedka::SystemClock clock;
  besedka::MessageBoxSink errors;

  besedka::TForm1 form1(&disk, &clock, &errors);
  errors.set_parent(&form1);
  besedka::TForm2 form2(&clock);
  // The editor goes with the main window, shown or hidden.
  form2.setAttribute(Qt::WA_QuitOnClose, false);
  besedka::ConnectEditor(&form1, &form2);

  form1.show();
  return app.exec();
}
