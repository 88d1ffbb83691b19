// ChatSession: the ticks of the idle timer (thoughts shown in the caption,
// command thoughts run) and of the exchange timer, and self-talk.
#include <string>

#include "app/chat_session.h"
#include "conversation/dialog_commands.h"
#include "external/command_interpreter.h"
#include "external/exchange_file.h"
#include "settings/keys.h"

namespace tn3 {

void ChatSession::OnTimer(int id) {
    Guarded([&] {
        // A tick that comes while a reply is searched for waits for the next one.
        if (closed_ || m_replying)
            return;
        if (id == kIdleTimer) {
            IdleTick();
        } else if (id == kExchangeTimer) {
            ExchangeTick();
        }
    });
}

void ChatSession::IdleTick() {
    const TextList& thoughts = m_mind.thoughts();
    if (thoughts.empty())
        return;
    if (!IsOn(settings_, keys::kThoughtsOn))
        return;
    if (m_idleTicks < m_thoughtsFreq) {
        ShowEverything(shell_);
        shell_.SetCaption(kAppCaption);
        ++m_idleTicks;
        return;
    }
    if (m_nextThought < 0 || m_nextThought >= static_cast<int>(thoughts.size())) {
        m_nextThought = 0;
    }
    const std::string t(thoughts[m_nextThought]);
    // The counters move before a command runs: a box it opens may deliver
    // further ticks, which then go on from here.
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
}

void ChatSession::ExchangeTick() {
    if (Get(settings_, keys::kRead) == 0)
        return;
    if (Get(settings_, keys::kMethod) != 1)
        return;
    shell_.StopTimer(kExchangeTimer);
    ReadExchangeFile();
    if (!closed_)
        shell_.StartTimer(kExchangeTimer, ExchangeTimerPeriodMs(settings_));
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

}  // namespace tn3
