// ChatSession: the dialog commands (new dialog, add to memory, undo, copy,
// re-typing the input field), dialog files and the chat log.
#include <string>
#include <utility>

#include "app/chat_session.h"
#include "conversation/dialog_commands.h"
#include "conversation/dialog_files.h"
#include "mind/mind_file.h"
#include "settings/keys.h"
#include "text/cp1251.h"
#include "text/keyboard_layout.h"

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

}  // namespace tn3
