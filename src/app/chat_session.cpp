// ChatSession: start-up, the close sequence, the failures every command may
// tell, and the knowledge-base steps shared by several commands. Each other
// job of the session has a file of its own: session_turn.cpp (a turn and its
// learning), session_dialogs.cpp (dialog commands, dialog files, the chat log),
// session_timers.cpp (thoughts and self-talk), session_exchange.cpp (the
// exchange file), session_imports.cpp (update files and foreign dialogs).
#include "app/chat_session.h"

#include <utility>

#include "conversation/output.h"
#include "engine/user_line.h"
#include "mind/mind_file.h"
#include "settings/keys.h"
#include "text/cp1251.h"

namespace tn3 {

ChatSession::ChatSession(Shell& shell, std::filesystem::path exeDir, Env& env)
    : ChatSession(shell, AppPaths::Portable(exeDir), env) {}

ChatSession::ChatSession(Shell& shell, AppPaths paths, Env& env)
    : shell_(shell), env_(env), settings_(paths.settingsFile, env), m_paths(std::move(paths)) {}

bool ChatSession::Start() {
    m_smiles = SplitSmiles(Get(settings_, keys::kSmiles));
    m_mindPath = PathFromCp1251(
        Get(settings_, keys::kMindFile, PathToCp1251(m_paths.dataDir / keys::kMindFile.def)));
    // Saves killed halfway (by a crash or kill -9) left temporary files beside
    // the files they were replacing; their processes are gone.
    RemoveStaleTempFiles(env_, m_mindPath);
    RemoveStaleTempFiles(env_, m_paths.settingsFile);
    if (!LoadMind(m_mindPath))
        return false;  // the close sequence has run
    m_chatLogPath = PathFromCp1251(
        Get(settings_, keys::kChatLogFile, PathToCp1251(m_paths.dataDir / keys::kChatLogFile.def)));
    shell_.StartTimer(kIdleTimer, IdleTimerPeriodMs(settings_));
    shell_.StartTimer(kExchangeTimer, ExchangeTimerPeriodMs(settings_));
    m_thoughtsFreq = Get(settings_, keys::kThoughtsFreq);
    if (m_thoughtsFreq < 1)
        m_thoughtsFreq = keys::kThoughtsFreq.def;
    m_wordsMin = WordsMin(settings_);
    m_dialog.m_userColor = static_cast<Colour>(Get(settings_, keys::kUserColor));
    m_dialog.m_botColor = static_cast<Colour>(Get(settings_, keys::kBotColor));
    return true;
}

void ChatSession::OnCancel() {
    if (closed_)
        return;
    if (m_mindLoaded) {
        // A knowledge base emptied by a failed load is not saved, so offering
        // the dialog to it (perhaps with a question) would be pointless.
        // Each step is guarded on its own: the window closes whatever fails.
        if (!m_mindEmptied)
            Guarded([&] { OfferDialogToMind(); });
        m_closeSaveFailed = !SaveMindForClose();
        Guarded([&] {
            if (IsOn(settings_, keys::kSaveToFile))
                WriteChatLog();
        });
        shell_.StopTimer(kIdleTimer);
        shell_.StopTimer(kExchangeTimer);
    }
    shell_.EndMainWindow();
    closed_ = true;
}

void ChatSession::OnReloadMind() {
    Guarded([&] {
        ClearMind();
        if (LoadMind(m_mindPath)) {
            shell_.MessageBox(Cp("Файл базы данных перезагружен."), BoxIcon::Information);
        }
    });
}

void ChatSession::TellFailedCommand(bool outOfMemory) noexcept {
    try {
        shell_.MessageBox(outOfMemory ? Cp("Не хватило памяти, команда не выполнена! Всё "
                                           "выученное осталось в памяти.")
                                      : Cp("Команда не выполнена из-за внутренней ошибки! Всё "
                                           "выученное осталось в памяти."),
                          BoxIcon::Exclamation);
    } catch (...) {
        // Not even the message fits: the session goes on all the same.
    }
}

bool ChatSession::TellReadFailure(const std::filesystem::path& path, ReadResult why) {
    if (why == ReadResult::kTooLarge) {
        shell_.MessageBox(
            Cp("Файл ") + PathToCp1251(path) + Cp(" слишком велик: для него не хватит памяти!"),
            BoxIcon::Exclamation);
        return true;
    }
    return false;
}

void ChatSession::NoteMindFileStamp() {
    m_mindStamp = env_.StatFile(m_mindPath);
}

bool ChatSession::LoadMind(const std::filesystem::path& path, bool closeOnFailure) {
    const bool dupCheck = Get(settings_, keys::kDupCheck) != 0;
    ReadResult why = ReadResult::kOk;
    if (!tn3::LoadMind(m_mind, path, dupCheck, env_, &why)) {
        if (!TellReadFailure(path, why))
            shell_.MessageBox(Cp("Файл базы данных не найден!"), BoxIcon::Exclamation);
        if (closeOnFailure)
            OnCancel();
        return false;
    }
    m_mindLoaded = true;
    // Only the mind file itself makes the knowledge base whole again; an
    // update merged into an emptied one must not let it overwrite the file.
    if (path == m_mindPath) {
        m_mindEmptied = false;
        NoteMindFileStamp();
    }
    return true;
}

void ChatSession::ClearMind() {
    m_mind.ClearMind();
    m_mindEmptied = true;
}

bool ChatSession::SaveMindForClose() {
    if (!m_mindLoaded || m_mindEmptied)
        return true;
    bool saved = false;
    try {
        // Another program (a second window, a console) may have saved what it
        // learned since this session read the file: that is merged in first,
        // with the duplicate check, so neither loses the other's learning.
        if (env_.StatFile(m_mindPath) != m_mindStamp)
            tn3::LoadMind(m_mind, m_mindPath, /*dupCheck=*/true, env_);
        saved = SaveMind(m_mind, m_mindPath, env_);
    } catch (const std::bad_alloc&) {
        saved = false;  // no room for the file's text: told as a failed save
    }
    if (saved)
        NoteMindFileStamp();
    if (!saved) {
        shell_.MessageBox(
            Cp("Не удалось сохранить базу данных в файл ") + PathToCp1251(m_mindPath) + "!",
            BoxIcon::Exclamation);
        return false;
    }
    return true;
}

void ChatSession::RecolorLines(Colour colour, int parity) {
    tn3::RecolorLines(m_dialog.m_transcript, colour, parity);
}

}  // namespace tn3
