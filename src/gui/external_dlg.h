// CExternalDlg: the settings of the exchange file, section [External] of the
// settings file: read the user's line from the file (on F4 or by a timer of N
// seconds), answer it without Enter, write every answer into the file, and
// the file's path ("Сброс" puts back "external.tmp", "Обзор..." picks a file).
//
// Contract: the constructor reads the six keys; nothing is written until OK.
// OK refuses a seconds field that is not a whole number or is below 1 with a
// message box and stays open; otherwise it writes all six keys. Cancel, Esc
// and the close box write nothing. The timers are not touched: the window
// picks up the new values where it reads them.
#pragma once

#include <QDialog>
#include <functional>

#include "gui/qt_shell.h"
#include "settings/settings_store.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tn3::gui {

class CExternalDlg : public QDialog {
    Q_OBJECT
  public:
    CExternalDlg(tn3::SettingsStore& s, QWidget* parent);

    // How the dialog asks for a file and shows a refusal; tests replace them
    // so that no nested box blocks. The chooser returns an empty string on
    // cancel.
    using FileChooser = gui::FileChooser;
    using Warning = std::function<void(QWidget* parent, const QString& text)>;
    void setFileChooser(FileChooser f) { chooseFile_ = std::move(f); }
    void setWarning(Warning w) { warn_ = std::move(w); }

    // The file filter of "Обзор...".
    static QString FileFilter();

  public slots:
    void accept() override;

  private:
    // The steps of the constructor.
    void MakeControls();
    void LayOut();
    void ShowSettings();
    void SetDefaultChoosers();
    void Connect();

    void UpdateEnabling();
    void OnReset();
    void OnBrowse();

    tn3::SettingsStore& settings_;
    int method_ = 0;  // the stored value, kept when no radio button is chosen
    QCheckBox* read_;
    QButtonGroup* methods_;
    QRadioButton* onF4_;
    QRadioButton* byTimer_;
    QLineEdit* timeOut_;
    QCheckBox* noEnter_;
    QCheckBox* write_;
    QLineEdit* extFile_;
    QPushButton* reset_;
    QPushButton* browse_;
    QPushButton* ok_;
    QPushButton* cancel_;
    FileChooser chooseFile_;
    Warning warn_;
};

}  // namespace tn3::gui
