// ChatSession: the dialog commands, dialog files and chat log, the idle and
// exchange timers, self-talk, the exchange file, update files and imports.
// The session core (start, turns, close, the knowledge base steps) lives in
// chat_session.cpp.
#include <string>
#include <utility>

#include "app/chat_session.h"
#include "conversation/dialog_commands.h"
#include "conversation/dialog_files.h"
#include "text/keyboard_layout.h"
#include "external/command_interpreter.h"
#include "external/exchange_file.h"
#include "mind/import.h"
#include "mind/mind_file.h"
#include "settings/keys.h"
#include "text/cp1251.h"

namespace tn3 {

namespace {

FileChoice AllFilesChoice(bool forSave) {
    FileChoice c;
    c.filter = Cp("Все файлы (*.*)|*.*||");
    c.must_exist = !forSave;
    c.overwrite_prompt = forSave;
    return c;
}

}  // namespace

// ---- Dialog commands --------------------------------------------------------

void ChatSession::AddDialogToMind() {
    tn3::AddDialogToMind(m_mind, m_dialog.m_transcript);
}

void ChatSession::OfferDialogToMind() {
    if (m_dialog.m_transcript.GetCount() == 0)
        return;
    if (!IsOn(settings_, keys::kAddToMem)) {
        if (!shell_.CanAsk()) {
            // Nobody is left to answer (the input has ended): the answer that
            // loses nothing is Yes.
            shell_.MessageBox(Cp("Ответить на вопрос «Добавить диалог в базу данных?» некому: "
                                 "диалог добавлен, чтобы выученное не пропало."),
                              BoxIcon::Information);
        } else if (!shell_.AskYesNo(Cp("Добавить диалог в базу данных?"))) {
            return;
        }
    }
    AddDialogToMind();
    AppendTaughtPairs(m_mind, m_dialog);
}

void ChatSession::OnAddDialogToMemory() {
    Guarded([&] {
        AddDialogToMind();
        if (m_dialog.m_transcript.GetCount() > 0) {
            shell_.MessageBox(Cp("Текущий диалог добавлен в память."), BoxIcon::Information);
        }
    });
}

void ChatSession::OnNewDialog() {
    Guarded([&] {
        OfferDialogToMind();
        if (IsOn(settings_, keys::kSaveToFile))
            WriteChatLog();
        m_dialog.m_transcript.ResetContent();
        // After a failed save the knowledge base stays in memory as it is, with
        // this dialog learned: reloading the old file would throw that away, while
        // the next save that works (at close) still writes it.
        if (SaveMindForClose()) {
            ClearMind();
            LoadMind(m_mindPath);
        } else {
            // The failed save has reordered the pairs all the same, so the
            // sentence index numbers the old order: read the knowledge base back
            // from memory as the reload would have read it from the file.
            Mind reloaded;
            LoadMindFromContent(reloaded, SerializeMind(m_mind),
                                Get(settings_, keys::kDupCheck) != 0);
            m_mind = std::move(reloaded);
        }
        m_dialog.m_replyHistory.clear();
    });
}

void ChatSession::OnUndoLine() {
    Guarded([&] {
        const bool dropTaught =
            IsOn(settings_, keys::kTrainingOnForUndo) && IsOn(settings_, keys::kUseNowForUndo);
        UndoLastExchange(m_dialog, dropTaught);
    });
}

void ChatSession::OnCopyLine() {
    Guarded([&] {
        const Transcript& t = m_dialog.m_transcript;
        const int sel = t.GetCurSel();
        if (t.GetCount() == 0 || sel < 0 || sel >= t.GetCount())
            return;
        const std::string& text = t.GetText(sel);
        if (text.empty())
            return;
        CopyToClipboard(text);
    });
}

void ChatSession::CopyToClipboard(const std::string& text) {
    // A clipboard that cannot be had leaves the command without effect.
    shell_.SetClipboardText(text);
}

void ChatSession::OnEngToRus() {
    Guarded([&] { RetypeInput(true); });
}
void ChatSession::OnRusToEng() {
    Guarded([&] { RetypeInput(false); });
}

void ChatSession::RetypeInput(bool engToRus) {
    m_dialog.m_input = RetypeLayout(shell_.GetInputText(), engToRus);
    shell_.SetInputText(m_dialog.m_input);
}

// ---- Dialog files and chat log ----------------------------------------------

void ChatSession::OnSaveDialog() {
    Guarded([&] {
        const auto path = shell_.ChooseSaveFile(AllFilesChoice(/*forSave=*/true));
        if (!path)
            return;
        // A file that cannot be written is skipped silently; the old one stays whole.
        SaveDialogFile(env_, *path, m_dialog.m_transcript);
    });
}

void ChatSession::OnLoadDialog() {
    Guarded([&] {
        OfferDialogToMind();
        if (IsOn(settings_, keys::kSaveToFile))
            WriteChatLog();
        const auto path = shell_.ChooseOpenFile(AllFilesChoice(/*forSave=*/false));
        if (!path)
            return;
        m_dialog.m_transcript.ResetContent();
        m_dialog.m_replyHistory.clear();
        StringList lines;
        ReadResult why = ReadResult::kOk;
        if (!ReadDialogFile(env_, *path, &lines, &why)) {
            TellReadFailure(*path, why);
            return;
        }
        FillDialog(m_dialog, lines);
    });
}

void ChatSession::WriteChatLog() {
    if (!AppendChatLog(env_, m_chatLogPath, m_dialog.m_transcript)) {
        shell_.MessageBox(Cp("Не удалось записать диалог в файл ") + PathToCp1251(m_chatLogPath) +
                              Cp("! Файл оставлен как был."),
                          BoxIcon::Exclamation);
    }
}

// ---- Timers, thoughts and self-talk -----------------------------------------

void ChatSession::OnTimer(int id) {
    Guarded([&] {
        // A tick that comes while a reply is searched for waits for the next one.
        if (closed_ || m_replying)
            return;
        if (id == kIdleTimer) {
            const TextList& thoughts = m_mind.thoughts();
            if (thoughts.empty())
                return;
            if (!IsOn(settings_, keys::kThoughtsOn))
                return;
            if (m_idleTicks >= m_thoughtsFreq) {
                if (m_nextThought < 0 || m_nextThought >= static_cast<int>(thoughts.size())) {
                    m_nextThought = 0;
                }
                const std::string t(thoughts[m_nextThought]);
                // The counters move before a command runs: a box it opens may
                // deliver further ticks, which then go on from here.
                m_idleTicks = 0;
                if (!t.empty() && t[0] == '#') {
                    ++m_nextThought;
                    RunCommandThought(t, shell_, settings_);
                    // A box of the command may have seen the session close.
                    if (closed_)
                        shell_.StopTimer(kIdleTimer);
                } else if (m_dialog.m_transcript.GetCount() > 0) {
                    shell_.SetCaption(t);
                    ++m_nextThought;
                }
            } else {
                ShowEverything(shell_);
                shell_.SetCaption(kAppCaption);
                ++m_idleTicks;
            }
        } else if (id == kExchangeTimer) {
            if (Get(settings_, keys::kRead) == 0)
                return;
            if (Get(settings_, keys::kMethod) != 1)
                return;
            shell_.StopTimer(kExchangeTimer);
            ReadExchangeFile();
            if (!closed_)
                shell_.StartTimer(kExchangeTimer, ExchangeTimerPeriodMs(settings_));
        }
    });
}

void ChatSession::SelfTalkStep() {
    Guarded([&] {
        if (!IsOn(settings_, keys::kSelfTalk))
            return;
        Transcript& t = m_dialog.m_transcript;
        if (t.GetCount() == 0)
            return;
        const std::string last = t.GetText(t.GetCount() - 1);
        if (last.empty())
            return;
        m_dialog.m_selfTalk = true;
        m_dialog.m_input = last;
        shell_.SetInputText(last);
        t.DeleteLine(t.GetCount() - 1);
        OnGetReply();
        m_dialog.m_selfTalk = false;
    });
}

// ---- Exchange file ----------------------------------------------------------

void ChatSession::OnReadExternal() {
    Guarded([&] {
        if (Get(settings_, keys::kRead) != 0 && Get(settings_, keys::kMethod) == 0) {
            ReadExchangeFile();
        }
    });
}

void ChatSession::ReadExchangeFile() {
    if (auto line = ReadExchangeLine(env_, ExchangeFilePath(settings_))) {
        m_dialog.m_input = std::move(*line);
    }
    // The field shows m_input even when the file could not be read.
    shell_.SetInputText(m_dialog.m_input);
    if (IsOn(settings_, keys::kNoEnter))
        OnGetReply();
}

// ---- Update files and imports -----------------------------------------------

void ChatSession::OnAddUpdate() {
    Guarded([&] {
        FileChoice c;
        c.filter = Cp("Файлы обновления для Тараруна (*.bup)|*.bup||");
        c.default_ext = "bup";
        c.must_exist = true;
        const auto path = shell_.ChooseOpenFile(c);
        if (!path)
            return;
        // A file gone between the choice and the read is told, but the knowledge
        // base in memory is unchanged and the program goes on.
        if (LoadMind(*path, /*closeOnFailure=*/false)) {
            shell_.MessageBox(Cp("Обновление добавлено в память!"), BoxIcon::Information);
        }
    });
}

void ChatSession::OnImportDialogs() {
    Guarded([&] {
        FileChoice c;
        c.filter = Cp("Файлы диалогов Colloquixа (*.txt)|*.txt||");
        c.default_ext = "txt";
        c.must_exist = true;
        const auto path = shell_.ChooseOpenFile(c);
        if (!path)
            return;
        shell_.SetWaitCursor(true);
        ReadResult why = ReadResult::kOk;
        const bool ok = ImportDialogs(m_mind, *path, env_, &why);
        if (ok || !TellReadFailure(*path, why)) {
            shell_.MessageBox(ok ? Cp("Диалоги Colloquixа добавлены в память!")
                                 : Cp("Ошибка при добавлении диалогов Colloquixа в память!"),
                              BoxIcon::Information);
        }
        shell_.SetWaitCursor(false);
    });
}

}  // namespace tn3
