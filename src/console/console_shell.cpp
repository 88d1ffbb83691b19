/*
 * The console front-end of a ChatSession: it prints transcript lines, notes, warnings and the
 * caption to the terminal, answers the session's questions and file choices from its own input,
 * and runs the session's timers while it waits for that input. ReadLine takes lines from buffer_,
 * which ReadMoreInput fills; the wait for standard input lasts only until the next timer is due,
 * and a timeout fires the due timers through on_tick_. Printing first erases a shown "> " prompt
 * and then draws it again. Escape sequences are written only when colour_ is on.
 */
#include "console/console_shell.h"

#include <algorithm>
#include <vector>

#include "app/chat_session.h"
#include "app/commands.h"
#include "console/terminal.h"
#include "text/cp1251.h"

namespace tn3::console {

namespace {

// Base64 with "=" padding for the OSC 52 clipboard sequence: each three bytes give four digits, so
// "abcd" gives "YWJj" from the full group and "ZA==" from the tail "d".
std::string Base64(const std::string& data) {
    static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // The condition i + 2 < size admits whole triples only and cannot underflow on short input.
    for (; i + 2 < data.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(data[i]) << 16 |
                           static_cast<unsigned char>(data[i + 1]) << 8 |
                           static_cast<unsigned char>(data[i + 2]);
        out += kDigits[v >> 18 & 63];
        out += kDigits[v >> 12 & 63];
        out += kDigits[v >> 6 & 63];
        out += kDigits[v & 63];
    }
    // A tail of one byte gives two digits and "=="; a tail of two bytes gives three digits and
    // "=".
    if (i < data.size()) {
        unsigned v = static_cast<unsigned char>(data[i]) << 16;
        if (i + 1 < data.size())
            v |= static_cast<unsigned char>(data[i + 1]) << 8;
        out += kDigits[v >> 18 & 63];
        out += kDigits[v >> 12 & 63];
        out += i + 1 < data.size() ? kDigits[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace

ConsoleShell::ConsoleShell(std::FILE* out, bool colour_terminal, std::FILE* err)
    : out_(out), err_(err), colour_(colour_terminal), input_terminal_(stdin_.IsTerminal()) {}

void ConsoleShell::Observe(const Transcript* transcript) {
    transcript_ = transcript;
}

// Turns a Windows-1251 line into UTF-8. On a colour terminal every control byte except tab becomes
// '?', line ends included, so "a\x1b[2J" is shown as "a?[2J".
std::string ConsoleShell::Show(const std::string& cp1251) const {
    if (!colour_)
        return Cp1251ToUtf8(cp1251);
    // Escape sequences or other control bytes taken from a line must not
    // reach the terminal: it would obey them.
    std::string safe = cp1251;
    for (char& c : safe) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7F)
            c = '?';
    }
    return Cp1251ToUtf8(safe);
}

// colour packs red in the low byte, then green, then blue: 0x0000FF gives "38;2;255;0;0". A colour
// of 0 adds no colour code, and dim adds SGR 2, joined with ";" when both are set.
void ConsoleShell::PrintColoured(const std::string& utf8, Colour colour, bool dim) {
    std::string line;
    if (prompt_shown_)
        line += "\r\x1b[K";  // print over the prompt, then show it again
    if (colour_ && (colour != 0 || dim)) {
        line += "\x1b[";
        if (dim)
            line += "2";
        if (colour != 0) {
            if (dim)
                line += ";";
            line += "38;2;" + std::to_string(colour & 0xFF) + ";" +
                    std::to_string(colour >> 8 & 0xFF) + ";" + std::to_string(colour >> 16 & 0xFF);
        }
        line += "m" + utf8 + "\x1b[0m\n";
    } else {
        line += utf8 + "\n";
    }
    if (prompt_shown_)
        line += "> ";
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fflush(out_);
}

// Without colour the text is passed on unchanged.
void ConsoleShell::Note(const std::string& utf8, bool dim) {
    if (!colour_) {
        PrintColoured(utf8, 0, dim);
        return;
    }
    // A note may quote the knowledge base (/why): its control bytes must not
    // reach the terminal either. Line ends and tabs are the note's own.
    std::string safe = utf8;
    for (char& c : safe) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\n' && c != '\t') || u == 0x7F)
            c = '?';
    }
    PrintColoured(safe, 0, dim);
}

// Warnings go to err_ and are always stripped of control bytes; only the prompt's erasing and
// redrawing goes to out_.
void ConsoleShell::Warn(const std::string& utf8) {
    std::string safe = utf8;
    for (char& c : safe) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\n' && c != '\t') || u == 0x7F)
            c = '?';
    }
    // The prompt stands on the same terminal line: clear it, print, show it again.
    if (prompt_shown_) {
        std::fputs("\r\x1b[K", out_);
        std::fflush(out_);
    }
    safe += "\n";
    std::fwrite(safe.data(), 1, safe.size(), err_);
    std::fflush(err_);
    if (prompt_shown_) {
        std::fputs("> ", out_);
        std::fflush(out_);
    }
}

// told_dropped_ makes the note appear once for the life of the shell.
void ConsoleShell::NoteDroppedCharacters() {
    if (told_dropped_)
        return;
    told_dropped_ = true;
    Note(
        "(знаки, которых нет в кодировке Windows-1251, пропущены; смайлики заменены на "
        "текстовые, например :) )",
        true);
}

// Resets the text attributes and empties the terminal title that SetCaption set.
void ConsoleShell::Finish() {
    if (!colour_)
        return;
    std::fputs("\x1b[0m\x1b]0;\x07", out_);
    std::fflush(out_);
}

void ConsoleShell::OnLineInserted(int index) {
    if (!transcript_)
        return;
    PrintColoured(Show(transcript_->GetText(index)), transcript_->GetColour(index), false);
}

// The text becomes the terminal title through OSC 0. Any caption other than kAppCaption is a
// thought, so it is also printed dimmed in the conversation.
void ConsoleShell::SetCaption(const std::string& text) {
    if (!colour_)
        return;  // piped output carries the conversation only
    const std::string shown = Show(text);
    std::string title = "\x1b]0;" + shown + "\x07";
    std::fwrite(title.data(), 1, title.size(), out_);
    if (text != kAppCaption) {
        PrintColoured(shown, 0, true);  // a thought
    } else {
        std::fflush(out_);
    }
}

void ConsoleShell::MessageBox(const std::string& text, BoxIcon icon) {
    if (icon == BoxIcon::Exclamation) {
        Warn(Show(text));
        return;
    }
    Note(Show(text));
}

void ConsoleShell::AppMessageBox(const std::string& text) {
    Note(Show(text));
}

// The answer is read from the same input as the conversation lines. When the input has ended,
// ReadLine returns nullopt, and that counts as No.
bool ConsoleShell::AskYesNo(const std::string& text) {
    Note(Show(text) + (colour_ ? " (да/нет)" : ""));
    const std::optional<std::string> answer = ReadLine();
    return answer && IsYes(*answer);
}

// No dialog is shown: the path stored in pending_file_ is handed out once and then cleared, so a
// second choice with no new path is cancelled. The filter is ignored.
std::optional<std::filesystem::path> ConsoleShell::ChooseOpenFile(const FileChoice&) {
    std::optional<std::filesystem::path> p = std::move(pending_file_);
    pending_file_.reset();
    return p;
}

std::optional<std::filesystem::path> ConsoleShell::ChooseSaveFile(const FileChoice&) {
    std::optional<std::filesystem::path> p = std::move(pending_file_);
    pending_file_.reset();
    return p;
}

// Always reports success; clipboard_ keeps the Windows-1251 text, while the terminal sequence
// carries it as Base64 of UTF-8.
bool ConsoleShell::SetClipboardText(const std::string& text) {
    clipboard_ = text;
    if (colour_) {
        // Terminals that support it put the text on the desktop's clipboard.
        const std::string osc = "\x1b]52;c;" + Base64(Cp1251ToUtf8(text)) + "\x07";
        std::fwrite(osc.data(), 1, osc.size(), out_);
    }
    Note("(скопировано: " + Show(text) + ")", true);
    return true;
}

void ConsoleShell::OpenDocument(const std::string& target) {
    OpenWithDesktop(Cp1251ToUtf8(target));
}

void ConsoleShell::OpenHelp() {
    Note(HelpText());
}

// Starting an id again replaces its schedule. A period of zero or less becomes 1 ms, and the first
// tick falls one period from now.
void ConsoleShell::StartTimer(int id, int period_ms) {
    const auto period = std::chrono::milliseconds(period_ms > 0 ? period_ms : 1);
    timers_[id] = Timer{period, Clock::now() + period};
}

void ConsoleShell::StopTimer(int id) {
    timers_.erase(id);
}

// -1 means there is no timer to wait for, and 0 means one is overdue. Otherwise the time is
// rounded up by 1 ms and capped at 60 s: 250.4 ms left gives 251.
int ConsoleShell::MillisecondsToNextTick() const {
    if (timers_.empty())
        return -1;
    const auto now = Clock::now();
    auto next = timers_.begin()->second.due;
    for (const auto& [id, t] : timers_) {
        if (t.due < next)
            next = t.due;
    }
    if (next <= now)
        return 0;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
    return static_cast<int>(std::min<long long>(ms + 1, 60'000));
}

// Due timers are rescheduled from now, so missed ticks are not made up. The ids are collected
// before any handler runs, because a handler may start or stop timers.
void ConsoleShell::FireDueTimers() {
    std::vector<int> due;
    const auto now = Clock::now();
    for (auto& [id, t] : timers_) {
        if (t.due <= now) {
            t.due = now + t.period;
            due.push_back(id);
        }
    }
    for (int id : due) {
        // A timer stopped by an earlier handler is skipped. ticking_ keeps a handler that reads
        // input (AskYesNo) from being entered again for the same id.
        if (ended_ || !timers_.count(id) || ticking_.count(id) || !on_tick_)
            continue;
        ticking_.insert(id);
        on_tick_(id);
        ticking_.erase(id);
    }
}

// The prompt appears only when both output and input are terminals. PromptGone clears
// prompt_shown_ on every return path.
std::optional<std::string> ConsoleShell::ReadLine(bool prompt) {
    if (prompt && colour_ && input_terminal_) {
        std::fputs("> ", out_);
        std::fflush(out_);
        prompt_shown_ = true;
    }
    struct PromptGone {
        bool& shown;
        ~PromptGone() { shown = false; }
    } gone{prompt_shown_};
    for (;;) {
        if (std::optional<std::string> line = TakeBufferedLine())
            return line;
        if (eof_ && buffer_.empty())
            return std::nullopt;
        if (Interrupted()) {
            // Ctrl+C or a request to terminate: the input ends here, and the
            // close sequence still saves what was learned.
            buffer_.clear();
            eof_ = true;
            continue;
        }
        ReadMoreInput();
    }
}

// A trailing '\r' is dropped, so input with CRLF line ends reads the same as LF input.
std::optional<std::string> ConsoleShell::TakeBufferedLine() {
    const std::size_t lf = buffer_.find('\n');
    std::string line;
    if (lf != std::string::npos) {
        line = buffer_.substr(0, lf);
        buffer_.erase(0, lf + 1);
    } else if (eof_ && !buffer_.empty()) {
        // The last line of the input needs no line end.
        line = std::move(buffer_);
        buffer_.clear();
    } else {
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

void ConsoleShell::ReadMoreInput() {
    std::string chunk;
    // Once ended_ is set, the wait passes -1, as when no timer exists, so no timeout comes and no
    // tick fires.
    const StandardInput::Wait got = stdin_.Read(ended_ ? -1 : MillisecondsToNextTick(), &chunk);
    if (got == StandardInput::Wait::kEnd) {
        if (Interrupted())
            buffer_.clear();
        eof_ = true;
        return;
    }
    if (got == StandardInput::Wait::kTimeout) {
        FireDueTimers();
        return;
    }
    if (!KeepInput(chunk))
        return;
    // Ticks fall due while a long input is being read as well.
    if (MillisecondsToNextTick() == 0)
        FireDueTimers();
}

// skipping_ keeps dropping bytes up to the next line end, even across chunks. The result is false
// when the whole chunk was dropped.
bool ConsoleShell::KeepInput(std::string_view data) {
    if (skipping_) {
        const std::size_t end = data.find('\n');
        if (end == std::string_view::npos)
            return false;
        data.remove_prefix(end + 1);
        skipping_ = false;
    }
    buffer_.append(data);
    // A line longer than any the bot could use is not kept whole in memory:
    // it is dropped up to its line end, and that is said.
    if (buffer_.size() > kMaxLineBytes && buffer_.find('\n') == std::string::npos) {
        buffer_.clear();
        buffer_.shrink_to_fit();
        skipping_ = true;
        Warn("Строка длиннее 16 МБ пропущена.");
    }
    return true;
}

// Built on the first call and kept in a static, so the returned pointer stays valid.
const char* ConsoleShell::HelpText() {
    static const std::string text =
        "Строка без \"/\" в начале — реплика; пустая строка — Enter с тем, что стоит в поле "
        "ввода;\n"
        "\"//текст\" — реплика, начинающаяся с \"/\"; \"**текст\" — исправить последний ответ.\n" +
        ConsoleCommandHelp();
    return text.c_str();
}

// The answer is converted to Windows-1251, lowered and trimmed of spaces and tabs, so " Да "
// counts as yes. A blank answer is no, and only y, yes, д and да count as yes.
bool IsYes(const std::string& utf8_answer) {
    std::string a = LowerCp1251(Utf8ToCp1251(utf8_answer));
    const std::size_t b = a.find_first_not_of(" \t");
    if (b == std::string::npos)
        return false;
    a = a.substr(b, a.find_last_not_of(" \t") - b + 1);
    return a == "y" || a == "yes" || a == Cp("д") || a == Cp("да");
}

}  // namespace tn3::console
