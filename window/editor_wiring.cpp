#include "window/editor_wiring.h"

#include <QLineEdit>

#include "window/editor_dialog.h"
#include "window/main_window.h"
#include "window/qt_text.h"

namespace besedka {

void ConnectEditor(TForm1* form1, TForm2* form2) {
  form1->self_dialogue().set_editor(form2);
  // The send command writes to the self-dialogue's path: keep it the field's
  // text as it is typed, so that a user's send reads the field too.
  form1->self_dialogue().set_exchange_path(form2->PathField());
  QObject::connect(form2->Edit1, &QLineEdit::textChanged, form1, [form1](const QString& path) {
    form1->self_dialogue().set_exchange_path(ToCp1251(path));
  });
  QObject::connect(form1, &TForm1::EditorRequested, form2, [form2] { form2->Open(); });
  QObject::connect(form2, &TForm2::EditingEnded, form1, [form1] {
    form1->SetPollerRunning(true);
    form1->show();
  });
  // The program ends with the main window: the editor, shown or hidden,
  // must not keep it running, nor bring the main window back.
  QObject::connect(form1, &TForm1::Closed, form2, [form2] { form2->CloseWithMainWindow(); });
  // Whichever goes first, the other holds nothing of it.
  QObject::connect(form2, &QObject::destroyed, form1,
                   [form1] { form1->self_dialogue().set_editor(nullptr); });
}

}  // namespace besedka
