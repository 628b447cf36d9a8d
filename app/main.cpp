// besedka: the conversation in its window. Runs in the current folder, or the
// one --dir names, which must hold the data folder Base/.
#include <QApplication>

#include "app/window_options.h"
#include "platform/clock.h"
#include "platform/process_memory.h"
#include "platform/real_disk.h"
#include "window/application.h"
#include "window/message_box_sink.h"
#include "window/program.h"

int main(int argc, char* argv[]) {
  if (const std::optional<int> status = besedka::HandleWindowOptions(argc, argv)) return *status;
  besedka::ReturnLargeBlocksToTheSystem();
  QApplication app(argc, argv);
  besedka::SetUpApplication(&app);
  besedka::RealDisk disk;
  besedka::SystemClock clock;
  besedka::MessageBoxSink errors;

  besedka::Program program(&disk, &clock, &errors);
  errors.set_parent(&program.form1);
  program.Show();
  return app.exec();
}
