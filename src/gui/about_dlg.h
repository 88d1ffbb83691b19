// CAboutDlg: the About box of the program. Shows the program icon, the
// version line "Тарарун 3.0.17.562 бета 1", a line about what the program
// is, the folders of its files when given (objectName "foldersLabel"), and
// an OK button; OK, Enter and Esc close it. It changes nothing.
#pragma once

#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CAboutDlg(QWidget* parent, const QString& folders = {});
};
