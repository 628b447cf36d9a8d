// besedka: the conversation in its window. Runs in the current folder, or the
// one --dir names, which must hold the data folder Base/.
#include <QApplication>

#include "app/window_options.h"
#include "engine/data_files.h"
#include "platform/clock.h"
#include "platform/process_memory.h"
#include "store/real_disk.h"
#include "window/application.h"
#include "window/message_box_sink.h"
#include "window/program.h"

int main(int argc, char* argv[]) {
  if (const std::optional<int> status = besedka::HandleWindowOptions(argc, argv)) return *status;
  besedka::ReturnLargeBlocksToTheSystem();
  // The knowledge base starts to read before the toolkit does, whose start
  // takes longer than reading 100 000 rows; the window takes the rows read.
  besedka::RealDisk disk;
  disk.ReadAhead(besedka::kKnowledgeBaseFile);
  QApplication app(argc, argv);
  besedka::SetUpApplication(&app);
  besedka::SystemClock clock;
  besedka::MessageBoxSink errors;

  besedka::Program program(&disk, &clock, &errors);
  errors.set_parent(&program.form1);
  program.Show();
  return app.exec();
}
