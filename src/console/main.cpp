// tn3-console: the chat in a terminal, or behind a pipe.
//
// Lines come in on standard input as UTF-8: a line without a leading "/" is
// typed into the input field and sent, an empty line presses Enter on the
// field as it stands, "//..." sends the line less its first "/", and the
// commands below run the same handlers as the window's menu. The end of input
// closes the session as /quit does. Settings, mind file and chat log are found
// as the window finds them: beside the executable when it runs from its own
// writable folder, else in the user's XDG folders. "--help" says which.
// Messages of failure go to standard error; the exit status is 1 when the
// knowledge base could not be loaded or its final save failed. Ctrl+C and a
// request to terminate (SIGINT, SIGTERM, SIGHUP; on Windows the console's
// Ctrl+C and close events) end a reply being searched for and then the
// session, with the normal close (learning saved).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/chat_session.h"
#include "app/commands.h"
#include "console/console_shell.h"
#include "engine/cascade.h"
#include "engine/explain.h"
#include "platform/app_paths.h"
#include "platform/process.h"
#include "text/cp1251.h"
#include "text/file_io.h"

namespace {

using tn3::ChatSession;
using tn3::console::ConsoleShell;
namespace fs = std::filesystem;

std::string Trim(const std::string& s) {
    const std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The PATH argument as the window's file dialog would return it: absolute,
// relative paths taken from the current directory.
std::optional<fs::path> ChosenPath(const std::string& arg) {
    if (arg.empty())
        return std::nullopt;
    std::error_code ec;
    fs::path p = fs::absolute(tn3::PathFromUtf8(arg), ec);
    if (ec)
        return tn3::PathFromUtf8(arg);
    return p;
}

// Asked of the Env, which sees devices too (a Windows device such as NUL is
// in every folder, yet no file).
bool Exists(const fs::path& p) {
    return tn3::Env::Default().StatFile(p).has_value();
}

bool IsPlainFile(const fs::path& p) {
    return tn3::Env::Default().IsRegularFile(p);
}

// Runs an open-type command: a PATH that does not exist is refused before the
// handler runs, as the open dialog refuses it; no PATH is a cancelled choice.
// A folder, pipe or device is refused as well: the open dialog never returns
// one, and reading a pipe would wait for ever, a device perhaps never end.
template <typename Handler>
void OpenCommand(ConsoleShell& shell, const std::string& arg, Handler handler) {
    std::optional<fs::path> p = ChosenPath(arg);
    if (p && !Exists(*p)) {
        shell.Warn("Файл не найден: " + arg);
        return;
    }
    if (p && !IsPlainFile(*p)) {
        shell.Warn("Это не файл: " + arg);
        return;
    }
    shell.SetPendingFile(p);
    handler();
    shell.SetPendingFile(std::nullopt);
}

void Why(ChatSession& session, ConsoleShell& shell) {
    const tn3::CascadeResult& last = session.lastAnswer();
    if (last.reply.empty()) {
        shell.Note("Ответа ещё не было.");
        return;
    }
    std::string text = tn3::StrategyName(last.strategy);
    if (last.record >= 0)
        text += ", запись " + std::to_string(last.record);
    if (last.retry != tn3::Retry::None)
        text += std::string(", retry: ") + tn3::RetryName(last.retry);
    shell.Note(text + ": " + tn3::Cp1251ToUtf8(last.reply));
    // How the record matched: the sentence, the cue and the shared words.
    if (last.strategy == tn3::Strategy::None || last.strategy == tn3::Strategy::Correction)
        return;
    tn3::ExplainInput in{session.mind(),
                         session.lastLine(),
                         last,
                         session.wordsMin(),
                         &session.dialog().m_trainCues,
                         {}};
    for (const std::string& line : tn3::ExplainAnswer(in))
        shell.Note("  " + tn3::Cp1251ToUtf8(line));
}

void Retype(ChatSession& session, ConsoleShell& shell, const std::string& rest,
            tn3::SessionHandler handler) {
    if (!rest.empty())
        shell.SetInputText(tn3::UserLineToCp1251(rest));
    (session.*handler)();
    shell.Note(tn3::Cp1251ToUtf8(shell.GetInputText()));
}

void Send(ChatSession& session, ConsoleShell& shell, const std::string& utf8) {
    bool dropped = false;
    shell.SetInputText(tn3::UserLineToCp1251(utf8, &dropped));
    if (dropped)
        shell.NoteDroppedCharacters();
    session.OnGetReply();
}

// Runs a save-type command: the save dialog returns no folder or device to
// replace, and asks before it replaces a file.
void SaveCommand(ConsoleShell& shell, const std::string& arg, const std::function<void()>& run) {
    std::optional<fs::path> p = ChosenPath(arg);
    if (p && Exists(*p) && !IsPlainFile(*p)) {
        shell.Warn("Это не файл: " + arg);
        return;
    }
    if (p && Exists(*p) &&
        !shell.AskYesNo(tn3::Utf8ToCp1251("Файл " + arg + " уже существует. Заменить?"))) {
        return;
    }
    shell.SetPendingFile(p);
    run();
    shell.SetPendingFile(std::nullopt);
}

// Selects line N (1 = the first) and runs the command on it; a number that
// names no line is refused with a note.
void LineCommand(ChatSession& session, ConsoleShell& shell, const std::string& arg,
                 const std::function<void()>& run) {
    const int count = session.transcript().GetCount();
    int n = 0;
    try {
        std::size_t used = 0;
        n = std::stoi(arg, &used);
        if (used != arg.size())
            n = 0;
    } catch (const std::exception&) {
        n = 0;
    }
    if (n < 1 || n > count) {
        shell.Warn("Нет реплики с номером " + (arg.empty() ? std::string("N") : arg) +
                   " (всего реплик: " + std::to_string(count) + ").");
        return;
    }
    session.transcript().SetCurSel(n - 1);
    run();
}

// On a terminal, commands that change the dialog without adding a line say
// what they did; piped output keeps one answer line per line sent.
void TellOutcome(ChatSession& session, ConsoleShell& shell, tn3::CommandId id, int linesBefore) {
    if (!shell.colour_terminal())
        return;
    const int lines = session.transcript().GetCount();
    switch (id) {
        case tn3::CommandId::kNewDialog:
            if (!session.closed())
                shell.Note("Новый диалог.", true);
            break;
        case tn3::CommandId::kSelfTalk:
            if (lines == linesBefore)
                shell.Note("Разговор с самим собой выключен в настройках или диалог пуст.", true);
            break;
        case tn3::CommandId::kUndoLine:
            shell.Note(lines < linesBefore ? "Последний обмен отменён." : "Отменять нечего.", true);
            break;
        case tn3::CommandId::kReadExternal: {
            // With NoEnter off the line waits in the input field: show it.
            const std::string waiting = shell.GetInputText();
            if (!waiting.empty())
                shell.Note(
                    "В поле ввода: " + tn3::Cp1251ToUtf8(waiting) + " (пустая строка отправит её)",
                    true);
            break;
        }
        default:
            break;
    }
}

// Runs one command of the table with the text after its name: the argument
// as the row says to read it, then the session handler (or the console's own).
void RunCommand(ChatSession& session, ConsoleShell& shell, const tn3::CommandRow& row,
                const std::string& rest) {
    const std::string arg = Trim(rest);
    const std::function<void()> run = [&] {
        if (row.handler != nullptr)
            (session.*row.handler)();
    };
    const int linesBefore = session.transcript().GetCount();
    switch (row.consoleArg) {
        case tn3::ConsoleArg::kOpenPath:
            return OpenCommand(shell, arg, run);
        case tn3::ConsoleArg::kSavePath:
            return SaveCommand(shell, arg, run);
        case tn3::ConsoleArg::kNumber:
            return LineCommand(session, shell, arg, run);
        case tn3::ConsoleArg::kText:
            return Retype(session, shell, rest, row.handler);
        case tn3::ConsoleArg::kNone:
            break;
    }
    if (row.id == tn3::CommandId::kWhy) {
        Why(session, shell);
    } else if (row.id == tn3::CommandId::kCommandList) {
        shell.Note(ConsoleShell::HelpText());
    } else {
        run();
        TellOutcome(session, shell, row.id, linesBefore);
    }
}

void RunLine(ChatSession& session, ConsoleShell& shell, const std::string& line) {
    if (line.empty()) {
        session.OnGetReply();
        return;
    }
    if (line[0] != '/') {
        Send(session, shell, line);
        return;
    }
    if (line.size() > 1 && line[1] == '/') {
        Send(session, shell, line.substr(1));
        return;
    }
    const std::size_t space = line.find_first_of(" \t");
    const std::string name =
        line.substr(1, space == std::string::npos ? std::string::npos : space - 1);
    // The text after the command and one separating blank.
    const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
    const tn3::CommandRow* row = tn3::FindConsoleCommand(name);
    if (row == nullptr) {
        shell.Warn("Неизвестная команда \"/" + name + "\". Список команд: /help");
        return;
    }
    RunCommand(session, shell, *row, rest);
}

void PrintHelp(const tn3::AppPaths& paths) {
    std::printf(
        "Использование: tn3-console [--help]\n"
        "Разговор с собеседником Тарарун в терминале: реплики и команды читаются\n"
        "со стандартного ввода (UTF-8), ответы пишутся на стандартный вывод.\n\n"
        "%s\n\n%s\n",
        ConsoleShell::HelpText(), tn3::DescribeAppPaths(paths).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    tn3::UseBinaryStandardOutput();
    const std::vector<std::string> args = tn3::Utf8Arguments(argc, argv);
    const tn3::AppPaths paths = tn3::FindAppPaths(tn3::ExecutableDir());
    if (!args.empty()) {
        if ((args[0] == "--help" || args[0] == "-h") && args.size() == 1) {
            PrintHelp(paths);
            return 0;
        }
        std::fprintf(stderr,
                     "tn3-console: неизвестный параметр \"%s\". Справка: tn3-console --help\n",
                     args[0].c_str());
        return 2;
    }
    std::string prepareError;
    if (!tn3::PrepareUserFolders(paths, &prepareError))
        std::fprintf(stderr, "tn3-console: %s\n", prepareError.c_str());

    const bool terminal = tn3::console::PrepareStandardOutput();
    tn3::console::EndInputOnInterrupt();

    ConsoleShell shell(stdout, terminal);
    ChatSession session(shell, paths);
    // From here on an interruption also ends a reply being searched for.
    tn3::console::EndInputOnInterrupt(session.stopFlag());
    shell.Observe(&session.transcript());
    session.transcript().SetObserver(&shell);
    shell.SetTickHandler([&session](int id) { session.OnTimer(id); });

    if (!session.Start()) {
        shell.Finish();
        return 1;
    }
    if (terminal) {
        shell.SetCaption(tn3::kAppCaption);
        shell.Note("TAPAPYH 3.0b. Список команд: /help", true);
    }
    while (!session.closed()) {
        // The handlers catch their own failures; what this loop does around
        // them (a line too long for memory) ends that line only.
        try {
            std::optional<std::string> line = shell.ReadLine(true);
            if (!line) {
                session.OnCancel();
                break;
            }
            RunLine(session, shell, *line);
        } catch (const std::bad_alloc&) {
            shell.Warn("Не хватило памяти, строка пропущена.");
        }
    }
    shell.Finish();
    // Everything is written and synced by now: end the process without taking
    // apart a knowledge base of perhaps a million records, and the search
    // indexes over it, piece by piece.
    const int status = session.closeSaveFailed() ? 1 : 0;
    std::fflush(nullptr);
    std::_Exit(status);
}
