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
// knowledge base could not be loaded or its final save failed. SIGINT, SIGTERM
// and SIGHUP end a reply being searched for and then the session, with the
// normal close (learning saved).
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <system_error>

#include "app/chat_session.h"
#include "console/console_shell.h"
#include "engine/cascade.h"
#include "engine/explain.h"
#include "platform/app_paths.h"
#include "text/cp1251.h"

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
    fs::path p = fs::absolute(fs::path(arg), ec);
    if (ec)
        return fs::path(arg);
    return p;
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

bool IsPlainFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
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

void Retype(ChatSession& session, ConsoleShell& shell, const std::string& rest, bool engToRus) {
    if (!rest.empty())
        shell.SetInputText(tn3::UserLineToCp1251(rest));
    if (engToRus) {
        session.OnEngToRus();
    } else {
        session.OnRusToEng();
    }
    shell.Note(tn3::Cp1251ToUtf8(shell.GetInputText()));
}

void Send(ChatSession& session, ConsoleShell& shell, const std::string& utf8) {
    bool dropped = false;
    shell.SetInputText(tn3::UserLineToCp1251(utf8, &dropped));
    if (dropped)
        shell.NoteDroppedCharacters();
    session.OnGetReply();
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
    const std::string cmd =
        line.substr(1, space == std::string::npos ? std::string::npos : space - 1);
    // The text after the command and one separating blank.
    const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
    const std::string arg = Trim(rest);

    // On a terminal, commands that change the dialog without adding a line
    // say what they did; piped output keeps one answer line per line sent.
    const bool tell = shell.colour_terminal();
    const int linesBefore = session.transcript().GetCount();

    if (cmd == "new") {
        session.OnNewDialog();
        if (tell && !session.closed())
            shell.Note("Новый диалог.", true);
    } else if (cmd == "load") {
        OpenCommand(shell, arg, [&] { session.OnLoadDialog(); });
    } else if (cmd == "save") {
        std::optional<fs::path> p = ChosenPath(arg);
        // Nor does the save dialog return a folder or a device to replace.
        if (p && Exists(*p) && !IsPlainFile(*p)) {
            shell.Warn("Это не файл: " + arg);
            return;
        }
        if (p && Exists(*p) &&
            !shell.AskYesNo(tn3::Utf8ToCp1251("Файл " + arg + " уже существует. Заменить?"))) {
            return;
        }
        shell.SetPendingFile(p);
        session.OnSaveDialog();
        shell.SetPendingFile(std::nullopt);
    } else if (cmd == "add") {
        session.OnAddDialogToMemory();
    } else if (cmd == "reload") {
        session.OnReloadMind();
    } else if (cmd == "update") {
        OpenCommand(shell, arg, [&] { session.OnAddUpdate(); });
    } else if (cmd == "import") {
        OpenCommand(shell, arg, [&] { session.OnImportDialogs(); });
    } else if (cmd == "self") {
        session.SelfTalkStep();
        if (tell && session.transcript().GetCount() == linesBefore)
            shell.Note("Разговор с самим собой выключен в настройках или диалог пуст.", true);
    } else if (cmd == "undo") {
        session.OnUndoLine();
        if (tell)
            shell.Note(session.transcript().GetCount() < linesBefore ? "Последний обмен отменён."
                                                                     : "Отменять нечего.",
                       true);
    } else if (cmd == "copy") {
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
        session.OnCopyLine();
    } else if (cmd == "eng") {
        Retype(session, shell, rest, true);
    } else if (cmd == "rus") {
        Retype(session, shell, rest, false);
    } else if (cmd == "read") {
        session.OnReadExternal();
        // With NoEnter off the line waits in the input field: show it.
        const std::string waiting = shell.GetInputText();
        if (tell && !waiting.empty())
            shell.Note(
                "В поле ввода: " + tn3::Cp1251ToUtf8(waiting) + " (пустая строка отправит её)",
                true);
    } else if (cmd == "why") {
        Why(session, shell);
    } else if (cmd == "help") {
        shell.Note(ConsoleShell::HelpText());
    } else if (cmd == "quit") {
        session.OnCancel();
    } else {
        shell.Warn("Неизвестная команда \"/" + cmd + "\". Список команд: /help");
    }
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
    const tn3::AppPaths paths = tn3::FindAppPaths(tn3::ExecutableDir());
    if (argc > 1) {
        const std::string arg = argv[1];
        if ((arg == "--help" || arg == "-h") && argc == 2) {
            PrintHelp(paths);
            return 0;
        }
        std::fprintf(stderr,
                     "tn3-console: неизвестный параметр \"%s\". Справка: tn3-console --help\n",
                     arg.c_str());
        return 2;
    }
    std::string prepareError;
    if (!tn3::PrepareUserFolders(paths, &prepareError))
        std::fprintf(stderr, "tn3-console: %s\n", prepareError.c_str());

    ::signal(SIGPIPE, SIG_IGN);  // a reader that went away ends nothing but its output
    ::signal(SIGCHLD, SIG_IGN);  // programs opened for command thoughts are reaped at once
    ConsoleShell::EndInputOnInterrupt();

    const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    ConsoleShell shell(STDIN_FILENO, stdout, terminal);
    ChatSession session(shell, paths);
    // From here on an interruption also ends a reply being searched for.
    ConsoleShell::EndInputOnInterrupt(session.stopFlag());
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
