// Shell: what the chat system asks of the desktop it runs on.
//
// The core never talks to a window system directly. Each front-end implements
// this interface (the Qt window, the terminal) and tests use a scripted fake.
// All texts are Windows-1251 bytes; the front-end converts at its edge.
// Every call is made on the one thread that runs the session.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tn3 {

// Timer identifiers of the main window.
inline constexpr int kIdleTimer = 1;      // thoughts and restoring ticks
inline constexpr int kExchangeTimer = 2;  // exchange file reading

enum class Pane { Window, Transcript, Input };

enum class BoxIcon { Information, Exclamation };

// A file dialog request: the filter is "Description|*.ext|...||" as the
// Windows common dialogs take it; default extension without the dot (may be empty).
struct FileChoice {
    std::string filter;
    std::string default_ext;
    bool must_exist = false;        // open dialogs: the file must exist
    bool overwrite_prompt = false;  // save dialogs: ask before replacing
};

class Shell {
  public:
    virtual ~Shell() = default;

    // The input field's text (UpdateData in both directions).
    virtual std::string GetInputText() = 0;
    virtual void SetInputText(const std::string& text) = 0;

    // The window caption.
    virtual void SetCaption(const std::string& text) = 0;

    // Show, hide and query the window and its two controls.
    virtual bool IsVisible(Pane pane) = 0;
    virtual void SetVisible(Pane pane, bool visible) = 0;
    // Moves the window's top-left corner to x, y (screen), keeping its size.
    virtual void MoveWindow(int x, int y) = 0;

    // Message boxes with the caption "TAPAPYH 3.0b".
    virtual void MessageBox(const std::string& text, BoxIcon icon) = 0;
    // Yes/No with the question icon; true for Yes.
    virtual bool AskYesNo(const std::string& text) = 0;
    // The box of the "MSG" command: OK, exclamation icon, the application's title as caption.
    virtual void AppMessageBox(const std::string& text) = 0;

    // File choices; nullopt when the user cancels.
    virtual std::optional<std::filesystem::path> ChooseOpenFile(const FileChoice& choice) = 0;
    virtual std::optional<std::filesystem::path> ChooseSaveFile(const FileChoice& choice) = 0;

    // The clipboard, as text. False when it cannot be had.
    virtual bool SetClipboardText(const std::string& text) = 0;

    // The busy cursor that spells "думаю" (on = true) and the plain wait cursor.
    virtual void SetBusyCursor(bool on) = 0;
    virtual void SetWaitCursor(bool on) = 0;

    // Timers: (re)start timer id with the period; stop it. Ticks come back to
    // the session's OnTimer(id).
    virtual void StartTimer(int id, int period_ms) = 0;
    virtual void StopTimer(int id) = 0;

    // Opens a document, program or address with the desktop's default program.
    // The target is passed as one argument; no command line is built from it.
    virtual void OpenDocument(const std::string& target) = 0;
    // Plays a sound file asynchronously; a new sound replaces one still playing.
    virtual void PlaySound(const std::string& path) = 0;
    // Opens the program's help.
    virtual void OpenHelp() = 0;

    // Ends the main window (the program ends after the close sequence).
    virtual void EndMainWindow() = 0;

    // False when nobody is left to answer a question (the terminal's input
    // has ended): the session then takes the answer that loses nothing.
    virtual bool CanAsk() { return true; }
    // Runs the search for a reply, which touches nothing of the front-end.
    // A window may run it on another thread and keep its event loop turning
    // meanwhile (without user input), so that a close request is seen and
    // passed on as ChatSession::RequestStop. By default it just runs.
    virtual void RunLong(const std::function<void()>& work) { work(); }
};

}  // namespace tn3
