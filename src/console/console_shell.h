// ConsoleShell: the Shell of the terminal front-end.
//
// Reads UTF-8 lines from standard input and writes UTF-8 to a stream; the
// session speaks Windows-1251, converted here. Every line added to the
// transcript is printed (on a terminal in the transcript colours, control
// characters shown as "?"); thoughts go to the terminal title and are printed
// dimmed; message boxes print their text (an exclamation box, which tells of
// a failure, on the error stream); a Yes/No question is answered by the
// next input line, and none is asked once the input has ended. Timers run while a line is awaited:
// due ticks are handed to the tick handler, never into a handler of the same timer still running.
// File choices are answered with the path the command line gave beforehand.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "console/terminal.h"
#include "conversation/transcript.h"
#include "platform/shell.h"

namespace tn3::console {

class ConsoleShell : public Shell, public TranscriptObserver {
  public:
    // Reads standard input; writes to out, in colour when colour_terminal,
    // and messages of failure to err.
    ConsoleShell(std::FILE* out, bool colour_terminal, std::FILE* err = stderr);

    // The transcript printed on insertions.
    void Observe(const Transcript* transcript);
    // Receives the ticks of the running timers.
    void SetTickHandler(std::function<void(int)> handler) { on_tick_ = std::move(handler); }

    // Waits for the next input line (UTF-8, without its line end), running
    // the timers meanwhile. nullopt at the end of input. With prompt, a "> "
    // is shown first when both ends are a terminal.
    std::optional<std::string> ReadLine(bool prompt = false);

    // The answer the next file choice gets (nullopt: cancelled).
    void SetPendingFile(std::optional<std::filesystem::path> path) {
        pending_file_ = std::move(path);
    }

    // Prints a line of the front-end's own (UTF-8), dimmed on a terminal when
    // asked; on a terminal, control characters other than line ends and tabs
    // are shown as "?".
    void Note(const std::string& utf8, bool dim = false);
    // Prints a message of failure (UTF-8) on the error stream.
    void Warn(const std::string& utf8);
    // Says once per session that characters of the input were dropped (they
    // have no Windows-1251 byte and no text smiley stands for them).
    void NoteDroppedCharacters();
    // Puts the terminal title back and resets colours (at exit).
    void Finish();

    bool colour_terminal() const { return colour_; }
    bool ended() const { return ended_; }

    // Shell
    std::string GetInputText() override { return input_; }
    void SetInputText(const std::string& text) override { input_ = text; }
    void SetCaption(const std::string& text) override;
    bool IsVisible(Pane pane) override { return visible_[static_cast<int>(pane)]; }
    void SetVisible(Pane pane, bool visible) override {
        visible_[static_cast<int>(pane)] = visible;
    }
    void MoveWindow(int, int) override {}
    void MessageBox(const std::string& text, BoxIcon icon) override;
    bool AskYesNo(const std::string& text) override;
    void AppMessageBox(const std::string& text) override;
    std::optional<std::filesystem::path> ChooseOpenFile(const FileChoice&) override;
    std::optional<std::filesystem::path> ChooseSaveFile(const FileChoice&) override;
    bool SetClipboardText(const std::string& text) override;
    void SetBusyCursor(bool) override {}
    void SetWaitCursor(bool) override {}
    void StartTimer(int id, int period_ms) override;
    void StopTimer(int id) override;
    void OpenDocument(const std::string& target) override;
    void PlaySound(const std::string&) override {}
    void OpenHelp() override;
    void EndMainWindow() override { ended_ = true; }
    bool CanAsk() override { return !eof_; }

    // TranscriptObserver
    void OnLineInserted(int index) override;
    void OnLineRemoved(int) override {}
    void OnCleared() override {}
    void OnSelectionChanged(int) override {}

    // The text of the /help command (UTF-8).
    static const char* HelpText();

  private:
    using Clock = std::chrono::steady_clock;
    struct Timer {
        std::chrono::milliseconds period;
        Clock::time_point due;
    };

    // Windows-1251 text for the terminal: UTF-8, control characters as "?" on a terminal.
    std::string Show(const std::string& cp1251) const;
    // The steps of ReadLine: the next whole line of the input read so far
    // (the last line at its end needs no line end), more input or a tick, and
    // the input kept (false when all of it was the rest of an overlong line).
    std::optional<std::string> TakeBufferedLine();
    void ReadMoreInput();
    bool KeepInput(std::string_view data);
    void PrintColoured(const std::string& utf8, Colour colour, bool dim);
    void FireDueTimers();
    int MillisecondsToNextTick() const;  // -1: no timer runs

    StandardInput stdin_;
    std::FILE* out_;
    std::FILE* err_;
    bool colour_;
    bool told_dropped_ = false;
    bool skipping_ = false;  // dropping the rest of an overlong line
    static constexpr std::size_t kMaxLineBytes = 16u << 20;
    bool eof_ = false;
    bool ended_ = false;
    bool prompt_shown_ = false;
    bool input_terminal_ = false;
    std::string buffer_;
    std::string input_;
    std::string clipboard_;
    bool visible_[3] = {true, true, true};
    const Transcript* transcript_ = nullptr;
    std::map<int, Timer> timers_;
    std::set<int> ticking_;
    std::function<void(int)> on_tick_;
    std::optional<std::filesystem::path> pending_file_;
};

// True for the answers that mean Yes: "y", "yes", "д", "да" in any case,
// blanks around them ignored (UTF-8 input).
bool IsYes(const std::string& utf8_answer);

}  // namespace tn3::console
