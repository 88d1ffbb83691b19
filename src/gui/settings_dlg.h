// CSettingsDlg: the settings dialog of the chat. It edits the switches of
// sections [Dialog], [Training], [Memory] and [Basic] of the settings file,
// the three switches of the retries in [Search] (FixLayout, Morphology,
// Spelling) and its FoldYo, the mind file's path and the colours of the
// user's and the bot's lines.
//
// Contract:
// - The constructor reads the settings and shows them (the mind file field
//   shows MindFile, or the session's path when MindFile is empty); it changes
//   nothing in the session.
// - OK (accept) first takes the session's mind file path and line colours
//   from the settings as they were read, then writes all fifteen integer
//   keys, MindFile when the field is not empty (and makes it the session's
//   mind file path; nothing is reloaded), recolours the transcript's user
//   lines and then bot lines whose colour differs from the one read, and
//   stores both colours in the session for the lines to come.
// - Cancel writes nothing and changes nothing.
// - "Сброс" and "Открыть..." change only the mind file field.
// - Double click (or Enter) on a line of the colour list opens the colour
//   dialog for that colour.
#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>
#include <optional>

#include "conversation/transcript.h"
#include "gui/qt_shell.h"

namespace tn3 {
class ChatSession;
}

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace tn3::gui {

class CSettingsDlg : public QDialog {
    Q_OBJECT
  public:
    CSettingsDlg(tn3::ChatSession& s, QWidget* parent);

    // How the dialog asks for a file and a colour; tests replace them so that
    // no nested dialog blocks. The file chooser returns an empty string on
    // cancel, the colour chooser false.
    using FileChooser = gui::FileChooser;
    using ColourChooser = std::function<bool(QWidget* parent, tn3::Colour* colour)>;
    void setFileChooser(FileChooser f) { chooseFile_ = std::move(f); }
    void setColourChooser(ColourChooser c) { chooseColour_ = std::move(c); }

    // The colours the dialog holds now (line 0 and line 1 of its list).
    tn3::Colour userColour() const { return userColour_; }
    tn3::Colour botColour() const { return botColour_; }

    // The file filter of "Открыть...".
    static QString MindFileFilter();

  public slots:
    void accept() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The steps of the constructor.
    void MakeControls();
    void MakeColourList();
    void LayOut();
    QGroupBox* DialogGroup();
    QGroupBox* InputGroup();
    QGroupBox* MindGroup();
    QGroupBox* UnderstandingGroup();
    void ShowSettings();
    void SetDefaultChoosers();
    void Connect();
    // What the settings say of the session's own state, taken on OK.
    void ApplySessionState();

    void UpdateEnabling();
    void OnOpenMindFile();
    void OnResetMindFile();
    void OnColourLineActivated(int row);
    void ShowColourLine(int row);

    tn3::ChatSession& session_;
    tn3::Colour userColour_ = 0;
    tn3::Colour botColour_ = 0;
    QCheckBox* addToMem_;
    QCheckBox* saveToFile_;
    QCheckBox* autoEnd_;
    QRadioButton* period_;
    QRadioButton* question_;
    QCheckBox* training_;
    QCheckBox* useNow_;
    QCheckBox* selfTalk_;
    QCheckBox* thoughtsOn_;
    QLineEdit* mindFile_;
    QCheckBox* dupCheck_;
    QCheckBox* fixLayout_;
    QCheckBox* morphology_;
    QCheckBox* spelling_;
    QCheckBox* foldYo_;
    QListWidget* colours_;
    QPushButton* reset_;
    QPushButton* open_;
    QPushButton* ok_;
    QPushButton* cancel_;
    FileChooser chooseFile_;
    ColourChooser chooseColour_;
    // The settings as read: the mind file (none: MindFile empty) and colours.
    std::optional<std::filesystem::path> readMindPath_;
    tn3::Colour readUserColour_ = 0;
    tn3::Colour readBotColour_ = 0;
};

}  // namespace tn3::gui
