// QtShell: the desktop as the chat session sees it, realised with Qt Widgets.
//
// It works on the main window's widgets (caption, input field, transcript
// view) and turns every Shell call into Qt: message boxes captioned
// "TAPAPYH 3.0b", file dialogs, the clipboard, one QTimer per timer id whose
// ticks go to ChatSession::OnTimer, cursors, the desktop's default opener,
// sound and help. Texts cross here between Windows-1251 (the session) and
// Unicode (Qt).
//
// The questions to the user (message boxes and file dialogs) go through an
// Asker, so that tests can answer them in advance instead of opening a modal
// box; the default Asker opens the real boxes.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/shell.h"

class QLineEdit;
class QMainWindow;
class QSoundEffect;
class QTimer;
class QWidget;

namespace tn3 {
class ChatSession;
}

namespace tn3::gui {

// Turns a Windows filter "Desc|*.a;*.b|Desc2|*.*||" into Qt's form
// "Desc (*.a *.b);;Desc2 (*)"; a pattern list in parentheses at the end of a
// description is replaced by the real one. Empty parts are skipped.
QString QtFilterFromWindows(const QString& filter);

// Windows-1251 bytes <-> QString, through the core's own table.
QString FromCp(const std::string& cp1251);
std::string ToCp(const QString& text);

// How a dialog of the window asks for a file to open: the chosen path, or an
// empty string on cancel. Tests put their own in place of the desktop's.
using FileChooser = std::function<QString(QWidget* parent, const QString& filter)>;
// The desktop's open-file dialog.
QString ChooseFileToOpen(QWidget* parent, const QString& filter);

// The questions the session may put to the user, in Unicode.
class Asker {
  public:
    enum class Icon { Information, Exclamation };
    struct FileRequest {
        QString filter;  // Qt form
        QString defaultSuffix;
        bool mustExist = false;
        bool overwritePrompt = false;
    };

    virtual ~Asker() = default;
    virtual void Message(QWidget* parent, const QString& caption, const QString& text,
                         Icon icon) = 0;
    virtual bool YesNo(QWidget* parent, const QString& caption, const QString& text) = 0;
    // An absolute path, or nothing when cancelled.
    virtual std::optional<QString> OpenFile(QWidget* parent, const FileRequest& request) = 0;
    virtual std::optional<QString> SaveFile(QWidget* parent, const FileRequest& request) = 0;
};

// The real boxes: QMessageBox and QFileDialog.
class DialogAsker : public Asker {
  public:
    void Message(QWidget* parent, const QString& caption, const QString& text, Icon icon) override;
    bool YesNo(QWidget* parent, const QString& caption, const QString& text) override;
    std::optional<QString> OpenFile(QWidget* parent, const FileRequest& request) override;
    std::optional<QString> SaveFile(QWidget* parent, const FileRequest& request) override;
};

class QtShell : public QObject, public Shell {
    Q_OBJECT
  public:
    // The widgets belong to the main window and outlive the shell's use.
    QtShell(QMainWindow* window, QLineEdit* input, Asker* asker);

    // The transcript view, made once the session (which holds the transcript) exists.
    void SetTranscriptWidget(QWidget* transcript) { transcript_ = transcript; }
    ~QtShell() override;

    // The session that receives timer ticks; set once both exist.
    void SetSession(ChatSession* session) { session_ = session; }
    // True once the session asked to end the main window.
    bool ended() const { return ended_; }
    // The running timers: id -> period in milliseconds.
    std::map<int, int> RunningTimers() const;

    std::string GetInputText() override;
    void SetInputText(const std::string& text) override;
    void SetCaption(const std::string& text) override;
    bool IsVisible(Pane pane) override;
    void SetVisible(Pane pane, bool visible) override;
    void MoveWindow(int x, int y) override;
    void MessageBox(const std::string& text, BoxIcon icon) override;
    bool AskYesNo(const std::string& text) override;
    void AppMessageBox(const std::string& text) override;
    std::optional<std::filesystem::path> ChooseOpenFile(const FileChoice& choice) override;
    std::optional<std::filesystem::path> ChooseSaveFile(const FileChoice& choice) override;
    bool SetClipboardText(const std::string& text) override;
    void SetBusyCursor(bool on) override;
    void SetWaitCursor(bool on) override;
    void StartTimer(int id, int period_ms) override;
    void StopTimer(int id) override;
    void OpenDocument(const std::string& target) override;
    void PlaySound(const std::string& path) override;
    void OpenHelp() override;
    void EndMainWindow() override;
    // The search for a reply runs on a thread of its own while the event loop
    // goes on turning without user input: the window repaints, and a close
    // request reaches the main window, which stops the search.
    void RunLong(const std::function<void()>& work) override;

  signals:
    // The session ended the main window (emitted once).
    void mainWindowEnded();

  private:
    QWidget* PaneWidget(Pane pane) const;
    Asker::FileRequest Request(const FileChoice& choice) const;
    void UpdateCursor();

    QMainWindow* window_;
    QLineEdit* input_;
    QWidget* transcript_ = nullptr;
    Asker* asker_;
    ChatSession* session_ = nullptr;
    std::map<int, QTimer*> timers_;
    std::unique_ptr<QSoundEffect> sound_;
    bool busy_ = false;
    bool wait_ = false;
    bool cursorOverridden_ = false;
    bool ended_ = false;
};

}  // namespace tn3::gui
