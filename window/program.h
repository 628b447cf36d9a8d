// The program as main() puts it together: the main window Form1 and the
// editor dialog Form2, joined, over one data folder. Tests build the very
// same thing, so every way to quit is tried on what the user runs.
#ifndef BESEDKA_WINDOW_PROGRAM_H_
#define BESEDKA_WINDOW_PROGRAM_H_

#include "conversation/error_report.h"
#include "platform/clock.h"
#include "store/disk.h"
#include "window/editor_dialog.h"
#include "window/main_window.h"

namespace besedka {

class Program {
 public:
  // Creates Form1 (which starts loading the knowledge base; a failure goes to
  // `errors`), then Form2, hidden, and joins them. The three must outlive
  // the program.
  Program(Disk* disk, Clock* clock, ErrorSink* errors);

  // Shows the main window; the event loop then runs until it closes, by
  // "Выход", the farewell or its close box, and the editor goes with it.
  void Show() { form1.show(); }

  TForm1 form1;
  TForm2 form2;  // after form1: goes first
};

}  // namespace besedka

#endif  // BESEDKA_WINDOW_PROGRAM_H_
