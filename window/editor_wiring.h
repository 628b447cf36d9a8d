// Joins the main window and the editor dialog, which do not know each other.
#ifndef BESEDKA_WINDOW_EDITOR_WIRING_H_
#define BESEDKA_WINDOW_EDITOR_WIRING_H_

namespace besedka {

class TForm1;
class TForm2;

// "Редактор" opens the dialog (the main window has stopped its state
// poller); either button of the dialog starts the poller again and shows the
// main window. The Cpu\Cpu mode reads the dialog's fields from then on: the
// path field at every reply it writes, the user's own sends included, and
// the interval field at every automatic turn. Closing the main window closes
// the dialog too, so the program ends. Both must outlive the other's
// use of them: create them together, destroy them together.
void ConnectEditor(TForm1* form1, TForm2* form2);

}  // namespace besedka

#endif  // BESEDKA_WINDOW_EDITOR_WIRING_H_
