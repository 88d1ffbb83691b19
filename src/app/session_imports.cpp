// ChatSession: update files merged into the knowledge base and dialogs of
// another program imported into it.
#include "app/chat_session.h"
#include "mind/import.h"
#include "text/cp1251.h"

namespace tn3 {

namespace {

// The open-file choice of one kind of file (filter in the Windows form).
FileChoice ChoiceOf(const char* utf8Filter, const char* extension) {
    FileChoice c;
    c.filter = Cp(utf8Filter);
    c.default_ext = extension;
    c.must_exist = true;
    return c;
}

}  // namespace

void ChatSession::OnAddUpdate() {
    Guarded([&] {
        const auto path =
            shell_.ChooseOpenFile(ChoiceOf("Файлы обновления для Тараруна (*.bup)|*.bup||", "bup"));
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
        const auto path =
            shell_.ChooseOpenFile(ChoiceOf("Файлы диалогов Colloquixа (*.txt)|*.txt||", "txt"));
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
