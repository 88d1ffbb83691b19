// A scripted Shell for tests: records what the session shows and asks, and
// answers questions and file choices from queues (an empty queue answers No
// and Cancel). Texts are Windows-1251, as the session speaks them.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell.h"

namespace tn3::testing {

class FakeShell : public Shell {
  public:
    struct Box {
        std::string text;
        BoxIcon icon;
    };

    // Scripted answers.
    std::deque<bool> yes_no_answers;
    std::deque<std::optional<std::filesystem::path>> file_answers;
    bool clipboard_available = true;
    bool can_ask = true;  // false: the input has ended, nobody answers
    // Runs while the search for a reply is under way (RunLong), e.g. to
    // request a stop from another thread.
    std::function<void(const std::function<void()>&)> run_long;

    // What was seen.
    std::string input;
    std::string caption;
    std::vector<std::string> captions;  // every caption set, in order
    std::vector<Box> boxes;
    std::vector<std::string> questions;
    std::vector<std::string> app_boxes;
    std::vector<FileChoice> file_choices;
    std::string clipboard;
    std::map<int, int> timers;  // running timers: id -> period
    std::vector<std::pair<int, int>> timer_starts;
    std::vector<int> timer_stops;
    std::vector<std::string> opened;
    std::vector<std::string> sounds;
    int help_opened = 0;
    bool ended = false;
    bool busy = false;
    int busy_calls = 0;
    int wait_calls = 0;
    bool visible[3] = {true, true, true};
    std::vector<std::pair<int, int>> moves;
    // Called when a box is shown, to run ticks "inside" the box as a window would.
    std::function<void()> on_box;

    std::string GetInputText() override { return input; }
    void SetInputText(const std::string& text) override { input = text; }
    void SetCaption(const std::string& text) override {
        caption = text;
        captions.push_back(text);
    }
    bool IsVisible(Pane pane) override { return visible[static_cast<int>(pane)]; }
    void SetVisible(Pane pane, bool v) override { visible[static_cast<int>(pane)] = v; }
    void MoveWindow(int x, int y) override { moves.emplace_back(x, y); }
    void MessageBox(const std::string& text, BoxIcon icon) override {
        boxes.push_back({text, icon});
        if (on_box)
            on_box();
    }
    bool AskYesNo(const std::string& text) override {
        questions.push_back(text);
        if (on_box)
            on_box();
        if (yes_no_answers.empty())
            return false;
        bool a = yes_no_answers.front();
        yes_no_answers.pop_front();
        return a;
    }
    void AppMessageBox(const std::string& text) override {
        app_boxes.push_back(text);
        if (on_box)
            on_box();
    }
    std::optional<std::filesystem::path> ChooseOpenFile(const FileChoice& c) override {
        return NextFile(c);
    }
    std::optional<std::filesystem::path> ChooseSaveFile(const FileChoice& c) override {
        return NextFile(c);
    }
    bool SetClipboardText(const std::string& text) override {
        if (!clipboard_available)
            return false;
        clipboard = text;
        return true;
    }
    void SetBusyCursor(bool on) override {
        busy = on;
        ++busy_calls;
    }
    void SetWaitCursor(bool) override { ++wait_calls; }
    void StartTimer(int id, int period_ms) override {
        timers[id] = period_ms;
        timer_starts.emplace_back(id, period_ms);
    }
    void StopTimer(int id) override {
        timers.erase(id);
        timer_stops.push_back(id);
    }
    void OpenDocument(const std::string& target) override { opened.push_back(target); }
    void PlaySound(const std::string& path) override { sounds.push_back(path); }
    void OpenHelp() override { ++help_opened; }
    bool CanAsk() override { return can_ask; }
    void RunLong(const std::function<void()>& work) override {
        if (run_long)
            run_long(work);
        else
            work();
    }
    void EndMainWindow() override { ended = true; }

  private:
    std::optional<std::filesystem::path> NextFile(const FileChoice& c) {
        file_choices.push_back(c);
        if (file_answers.empty())
            return std::nullopt;
        auto a = file_answers.front();
        file_answers.pop_front();
        return a;
    }
};

}  // namespace tn3::testing
