#include "chat_app.h"

#include <QLibraryInfo>
#include <QLocale>

#include "chat_dlg.h"
#include "platform/process.h"

namespace tn3::gui {

CChatApp::CChatApp(int& argc, char** argv) : app_(argc, argv) {
    // The application's name stays Qt's default, the executable's file name:
    // it captions the program's own message boxes.
    // Qt's own texts (standard buttons, context menus, file dialogs) in Russian.
    if (qtTranslator_.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&qtTranslator_);
    }
    // Only the close sequence ends the program: a message box closed while the
    // main window is hidden must not end it without saving.
    QApplication::setQuitOnLastWindowClosed(false);
}

int CChatApp::Run() {
    // Portable beside the executable, or the user's own folders when installed.
    const AppPaths paths = FindAppPaths(ExecutableDir());
    PrepareUserFolders(paths);
    CChatDlg dlg(paths);
    QObject::connect(&dlg, &CChatDlg::finished, &app_, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    if (!dlg.Start()) {
        return 0;
    }
    dlg.ShowRestored();
    return QApplication::exec();
}

}  // namespace tn3::gui
