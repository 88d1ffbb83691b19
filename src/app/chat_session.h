// ChatSession: the whole running chat system behind one front-end.
//
// It owns the settings store, the knowledge base, the dialog (transcript and
// per-dialog state), the paths and the timer counters, and offers every
// command and timer handler. Front-ends (the Qt window, the terminal) only
// implement Shell and turn keys, menus and ticks into calls of these handlers.
// Everything runs on one thread; a handler runs to its end, except that Shell
// calls that open a box may deliver timer ticks (OnTimer) meanwhile, and the
// search for a reply may let the front-end see a close request (RequestStop).
// No handler lets an exception out: a command that fails (memory ran out) is
// told and ends, and the session goes on with everything it has learned.
// Saving the knowledge base first merges in what another program saved to
// the same mind file since this session read or wrote it.
#pragma once

#include <atomic>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <string>

#include "conversation/dialog.h"
#include "engine/cascade.h"
#include "engine/retries.h"
#include "mind/mind.h"
#include "platform/app_paths.h"
#include "platform/shell.h"
#include "settings/settings_store.h"
#include "text/file_io.h"

namespace tn3 {

// The caption of the window and of every message box.
inline constexpr const char* kAppCaption = "TAPAPYH 3.0b";

class ChatSession {
  public:
    // exeDir: the directory holding the executable; the settings file
    // "tn3.ini" and the default mind file and chat log are looked up there.
    ChatSession(Shell& shell, std::filesystem::path exeDir, Env& env = Env::Default());
    // The same with the folders AppPaths chose (portable or installed).
    ChatSession(Shell& shell, AppPaths paths, Env& env = Env::Default());

    // Start-up: smiles, paths, the mind file (a missing one shows "Файл базы
    // данных не найден!" and runs the close sequence), timers 1 and 2, the
    // counts and colours. Returns false when the session closed during start.
    bool Start();
    // True once the close sequence has ended the main window.
    bool closed() const { return closed_; }
    // True when the close sequence tried to save the knowledge base and failed.
    bool closeSaveFailed() const { return m_closeSaveFailed; }

    // Ends the search for a reply under way (or the next one) at once, with
    // no answer; for a close request that comes meanwhile. Safe to call from
    // a signal handler or another thread. The request stays: the front-end
    // closes next.
    void RequestStop() { m_stop.store(true, std::memory_order_relaxed); }
    std::atomic<bool>* stopFlag() { return &m_stop; }
    // True while OnGetReply searches for the reply (the front-end may be
    // turning its event loop meanwhile, see Shell::RunLong).
    bool replying() const { return m_replying; }

    // Commands (each the handler of one menu item, key or console command).
    void OnGetReply();           // Enter
    void OnCancel();             // Esc, Exit, the close box: the close sequence
    void OnReloadMind();         // F5
    void OnNewDialog();          // Ctrl+N
    void OnLoadDialog();         // Ctrl+L
    void OnSaveDialog();         // Ctrl+S
    void OnAddDialogToMemory();  // Ctrl+A
    void OnUndoLine();           // Ctrl+Z
    void OnCopyLine();           // Ctrl+C, double click on a line
    void OnEngToRus();           // F7
    void OnRusToEng();           // F8
    void SelfTalkStep();         // F9, right double click
    void OnReadExternal();       // F4
    void OnAddUpdate();          // F6
    void OnImportDialogs();      // Alt+C
    void OnTimer(int id);        // ticks of timers 1 and 2

    // Gives every user line (parity 0) or bot line (parity != 0) a new colour
    // and selects the last line (settings dialog).
    void RecolorLines(Colour colour, int parity);

    // State the front-ends and the settings dialog read or set.
    SettingsStore& settings() { return settings_; }
    const Mind& mind() const { return m_mind; }
    Dialog& dialog() { return m_dialog; }
    Transcript& transcript() { return m_dialog.m_transcript; }
    const std::filesystem::path& exeDir() const { return m_paths.exeDir; }
    const AppPaths& paths() const { return m_paths; }
    const std::filesystem::path& mindPath() const { return m_mindPath; }
    void setMindPath(std::filesystem::path p) { m_mindPath = std::move(p); }
    Colour userColor() const { return m_dialog.m_userColor; }
    Colour botColor() const { return m_dialog.m_botColor; }
    void setColors(Colour user, Colour bot) {
        m_dialog.m_userColor = user;
        m_dialog.m_botColor = bot;
    }
    bool mindLoaded() const { return m_mindLoaded; }
    // Which strategy and record gave the last answer (for authors).
    const CascadeResult& lastAnswer() const { return m_lastAnswer; }
    // The line as the cascade saw it for the last answer (normalised).
    const std::string& lastLine() const { return m_lastLine; }
    int wordsMin() const { return m_wordsMin; }

  private:
    // Runs the body of one command. An exception it lets out is caught here
    // and told; the command ends, the session and its knowledge base stay.
    template <typename Body>
    void Guarded(Body&& body) {
        try {
            body();
        } catch (const std::bad_alloc&) {
            TellFailedCommand(true);
        } catch (const std::exception&) {
            TellFailedCommand(false);
        }
    }
    void TellFailedCommand(bool outOfMemory) noexcept;
    // Tells why a file was not read when the reason is worth a word of its
    // own (too large for memory); true when it was told.
    bool TellReadFailure(const std::filesystem::path& path, ReadResult why);
    // Remembers the mind file as it is on disk now (after a load or a save).
    void NoteMindFileStamp();

    // Knowledge-base steps shared by start, reload, new dialog and updates.
    // LoadMind reads [Basic] DupCheck; on failure it shows the message and, when
    // closeOnFailure, runs the close sequence.
    bool LoadMind(const std::filesystem::path& path, bool closeOnFailure = true);
    void ClearMind();
    // Saves when a mind file was loaded and the knowledge base was not emptied
    // by a failed load; a failed save is told in an exclamation box. False only
    // when a save was tried and failed.
    bool SaveMindForClose();

    // The turn (session_turn.cpp): the steps of OnGetReply.
    void TakeTurn();
    // A "**" line with a last answer to correct: its rest becomes the reply;
    // with none, it becomes the user's line. True in the first case.
    bool TakeCorrectionAsReply();
    // Runs the reply pipeline on the line; false when a close stopped it.
    bool SearchReply();
    std::string TakeCorrection(std::string line);
    void OutputReply(std::string userLine, std::string reply, bool corrected);

    // The timers (session_timers.cpp).
    void IdleTick();
    void ExchangeTick();

    // Dialog commands (session_dialogs.cpp) and the exchange file (session_exchange.cpp).
    void AddDialogToMind();
    void OfferDialogToMind();
    void CopyToClipboard(const std::string& text);
    void WriteChatLog();
    void ReadExchangeFile();
    void RetypeInput(bool engToRus);

    Shell& shell_;
    Env& env_;
    SettingsStore settings_;
    Mind m_mind;
    // The stem indexes and word list of the retries, kept in step with m_mind.
    RetryState m_retries;
    Dialog m_dialog;
    StringList m_smiles;
    AppPaths m_paths;
    std::filesystem::path m_mindPath;
    std::filesystem::path m_chatLogPath;
    int m_wordsMin = 2;
    int m_thoughtsFreq = 6;
    int m_idleTicks = 0;
    int m_nextThought = 0;
    bool m_mindLoaded = false;
    // Set by ClearMind, cleared by a successful load: the knowledge base in
    // memory is not the mind file's, so the close sequence must not save it.
    bool m_mindEmptied = false;
    bool closed_ = false;
    bool m_closeSaveFailed = false;
    bool m_replying = false;
    std::atomic<bool> m_stop{false};
    // The mind file as this session last read or wrote it (nullopt: unknown).
    std::optional<FileStamp> m_mindStamp;
    CascadeResult m_lastAnswer;
    std::string m_lastLine;
};

}  // namespace tn3
