// ChatSession: a line read from the exchange file another program writes,
// on F4 or on the ticks of the exchange timer.
#include <utility>

#include "app/chat_session.h"
#include "external/exchange_file.h"
#include "settings/keys.h"

namespace tn3 {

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

}  // namespace tn3
