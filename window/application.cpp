#include "window/application.h"

#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace besedka {

QString QtTranslationFile() {
  return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
      .filePath(QStringLiteral("qtbase_ru.qm"));
}

bool InstallQtTranslation(QCoreApplication* app) {
  auto* translator = new QTranslator(app);
  // Named outright rather than by the system's locale: the program speaks
  // Russian everywhere, and so should the dialogs Qt draws for it.
  if (!translator->load(QtTranslationFile()) || !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return false;
  }
  return true;
}

QIcon ProgramIcon() {
  QIcon built_in;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    built_in.addFile(QStringLiteral(":/besedka/icons/besedka-%1.png").arg(size), QSize(size, size));
  }
  return QIcon::fromTheme(QString::fromLatin1(kApplicationId), built_in);
}

void SetUpApplication(QCoreApplication* app) {
  InstallQtTranslation(app);
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Беседка"));
  // Desktops match the windows to the desktop entry, and take its icon, by
  // this name (the Wayland app id, the X11 window class hint).
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kApplicationId));
  QGuiApplication::setWindowIcon(ProgramIcon());
}

}  // namespace besedka
