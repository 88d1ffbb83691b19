// CChatApp: the desktop program's application object.
//
// Sets up Qt (Russian texts for Qt's own dialogs and buttons), makes the one
// main window CChatDlg with the executable's folder, starts its session and
// runs until the window's close sequence has ended it; then the program ends.
// A session that closes during start (no mind file) ends the program at once.
#pragma once

#include <QApplication>
#include <QTranslator>

namespace tn3::gui {

class CChatApp {
  public:
    CChatApp(int& argc, char** argv);
    // Runs the program; returns the process's exit code.
    int Run();

  private:
    QApplication app_;
    QTranslator qtTranslator_;
};

}  // namespace tn3::gui
