// CSettingsDlg: the settings dialog of the chat. It edits the switches of
// sections [Dialog], [Training], [Memory] and [Basic] of the settings file,
// the three switches of the retries in [Search] (FixLayout, Morphology,
// Spelling) and its FoldYo, the mind file's path and the colours of the
// user's and the bot's lines.
//
// Contract:
// - The constructor reads the settings and refreshes the session's mind file
//   path and line colours from them (an empty MindFile leaves the path as it
//   is), then shows them.
// - OK (accept) writes all fourteen integer keys, MindFile when the field is not
//   empty (and makes it the session's mind file path; nothing is reloaded),
//   recolours the transcript's user lines and then bot lines whose colour
//   changed, and stores both colours in the session for the lines to come.
// - Cancel writes nothing and changes nothing.
// - "Сброс" and "Открыть..." change only the mind file field.
// - Double click (or Enter) on a line of the colour list opens the colour
//   dialog for that colour.
#pragma once

#include <QDialog>
#include <functional>

#include "conversation/transcript.h"

namespace tn3 {
class ChatSession;
}

class QCheckBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

class CSettingsDlg : public QDialog {
    Q_OBJECT
  public:
    CSettingsDlg(tn3::ChatSession& s, QWidget* parent);

    // How the dialog asks for a file and a colour; tests replace them so that
    // no nested dialog blocks. The file chooser returns an empty string on
    // cancel, the colour chooser false.
    using FileChooser = std::function<QString(QWidget* parent, const QString& filter)>;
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
    FileChooser chooseFile_;
    ColourChooser chooseColour_;
};
