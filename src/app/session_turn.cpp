// ChatSession: one turn of the dialog. The user's line is made ready, taken
// as a correction of the last answer or answered by the reply pipeline (or
// the fallback line), and the exchange is shown and learned.
#include <algorithm>
#include <utility>

#include "app/chat_session.h"
#include "conversation/output.h"
#include "engine/user_line.h"
#include "external/exchange_file.h"
#include "settings/keys.h"
#include "text/cp1251.h"

namespace tn3 {

void ChatSession::OnGetReply() {
    Guarded([&] { TakeTurn(); });
}

void ChatSession::TakeTurn() {
    Dialog& d = m_dialog;
    UserLine line = PrepareUserLine(shell_.GetInputText(), settings_);
    d.m_input = std::move(line.text);
    if (line.refusal == LineRefusal::kEmpty) {
        d.m_selfTalk = false;
        return;
    }

    // From here on every way out restores the cursor and ends self-talk.
    shell_.SetBusyCursor(true);
    struct TurnEnd {
        ChatSession& s;
        ~TurnEnd() {
            s.m_dialog.m_selfTalk = false;
            s.shell_.SetBusyCursor(false);
        }
    } turnEnd{*this};

    if (line.refusal == LineRefusal::kNoMark) {
        shell_.MessageBox(Cp("Поставьте в конце предложения знак препинания!"),
                          BoxIcon::Exclamation);
        return;
    }
    d.m_reply.clear();
    d.m_smile.clear();
    if (IsOn(settings_, keys::kUseSmiles))
        d.m_smile = FindSmile(d.m_input, m_smiles);
    if (line.refusal == LineRefusal::kBareCorrection)
        return;

    bool corrected = line.correction && TakeCorrectionAsReply();
    // Stopped for a close: no answer; the line stays in the field.
    if (d.m_reply.empty() && !SearchReply())
        return;
    if (d.m_reply.empty()) {
        corrected = false;
        d.m_reply = NotClearLine(settings_);
        d.m_replyHistory.clear();
        m_lastAnswer = CascadeResult{d.m_reply, Strategy::None, -1};
    }
    OutputReply(d.m_input, d.m_reply, corrected);
}

bool ChatSession::TakeCorrectionAsReply() {
    Dialog& d = m_dialog;
    if (d.m_transcript.GetCount() == 0) {
        // Nothing to correct yet: the rest of the line is an ordinary line.
        d.m_input = TakeCorrection(d.m_input);
        return false;
    }
    d.m_reply = TakeCorrection(d.m_input);
    d.m_smile.clear();
    m_lastAnswer = CascadeResult{d.m_reply, Strategy::Correction, -1};
    return true;
}

bool ChatSession::SearchReply() {
    Dialog& d = m_dialog;
    SearchContext ctx{m_mind,     d.m_replyHistory, d.m_trainCues, d.m_trainAnswers,
                      m_wordsMin, &m_retries,       &m_stop};
    m_lastLine = d.m_input;
    // The front-end may turn its event loop meanwhile: timers wait, and a
    // close request stops the search (RequestStop).
    m_replying = true;
    struct ReplyingEnd {
        bool& replying;
        ~ReplyingEnd() { replying = false; }
    } replyingEnd{m_replying};
    shell_.RunLong([&] { m_lastAnswer = RunCascade(ctx, settings_, d.m_input); });
    if (m_lastAnswer.interrupted) {
        m_lastAnswer = CascadeResult{};
        return false;
    }
    d.m_reply = m_lastAnswer.reply;
    return true;
}

std::string ChatSession::TakeCorrection(std::string line) {
    line.erase(0, std::min<std::size_t>(2, line.size()));
    Transcript& t = m_dialog.m_transcript;
    if (t.GetCount() > 0)
        t.DeleteLine(t.GetCount() - 1);
    return line;
}

void ChatSession::OutputReply(std::string userLine, std::string reply, bool corrected) {
    ShowExchange(m_dialog, userLine, std::move(reply), corrected);
    // The exchange file gets the answer without the smile; a file that cannot
    // be written is skipped silently, the exchange is shown all the same.
    if (IsOn(settings_, keys::kWrite)) {
        WriteExchangeFile(env_, ExchangeFilePath(settings_), m_dialog.m_reply);
    }
    m_dialog.m_input.clear();
    shell_.SetInputText(m_dialog.m_input);
}

}  // namespace tn3
