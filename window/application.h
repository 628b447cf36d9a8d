// What the program sets on the application before its windows exist: Qt's
// own texts (colour dialog, standard buttons, the fields' context menus) in
// Russian, the window icon and the desktop file name.
#ifndef BESEDKA_WINDOW_APPLICATION_H_
#define BESEDKA_WINDOW_APPLICATION_H_

#include <QIcon>
#include <QString>

class QCoreApplication;

namespace besedka {

// The name of the desktop entry and of the icon in the icon theme.
inline constexpr char kApplicationId[] = "io.github.besedka.Besedka";

// Where Qt's Russian translation of its own texts lies (qtbase_ru.qm, in
// Qt's translations folder; Debian's qt6-translations-l10n).
QString QtTranslationFile();

// Installs Qt's Russian translation on `app`, whatever the system's locale.
// False when the file is missing or unreadable: Qt's texts stay English.
bool InstallQtTranslation(QCoreApplication* app);

// The installed theme icon when the icon theme has one, else the program's
// own copy, built in at every size a window manager asks for.
QIcon ProgramIcon();

// All of the above, and the name error boxes carry before the window
// exists. Call once the QApplication is made.
void SetUpApplication(QCoreApplication* app);

}  // namespace besedka

#endif  // BESEDKA_WINDOW_APPLICATION_H_
