// How far a correction taught with "**" reaches with the default knowledge
// base: for each row of tests/fixtures/teaching_paraphrases.txt a fresh
// dialog says the cue, teaches the answer, then says a paraphrase of the cue
// (other words, same meaning). Counted with the retries on and off and
// printed; the retries must not lose a taught answer. The default knowledge
// base answers nearly every line, so the taught pairs are compared by word
// forms before its key words, stems and special words answer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/chat_session.h"
#include "fake_shell.h"
#include "text/cp1251.h"
#include "text/file_io.h"
#include "text/lines.h"

namespace tn3 {
namespace {

struct Row {
    std::string cue, answer, paraphrase;  // Windows-1251
};

std::string Trim(const std::string& s) {
    const std::size_t b = s.find_first_not_of(' ');
    const std::size_t e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::vector<Row> ReadRows() {
    std::string text;
    EXPECT_TRUE(Env::Default().ReadFile(
        std::filesystem::path(TN3_FIXTURES_DIR) / "teaching_paraphrases.txt", &text));
    std::vector<Row> rows;
    for (const std::string& l : SplitLines(text)) {
        if (l.empty() || l[0] == '#') {
            continue;
        }
        const std::size_t a = l.find('|');
        const std::size_t b = l.find('|', a + 1);
        if (a == std::string::npos || b == std::string::npos) {
            continue;
        }
        rows.push_back({Utf8ToCp1251(Trim(l.substr(0, a))),
                        Utf8ToCp1251(Trim(l.substr(a + 1, b - a - 1))),
                        Utf8ToCp1251(Trim(l.substr(b + 1)))});
    }
    return rows;
}

// How many paraphrases get their taught answer; retries at 1 or 0.
int CountTaughtAnswers(const std::vector<Row>& rows, int retries,
                       std::vector<std::string>* missed) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kb_teaching_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(std::filesystem::path(TN3_DATA_DIR) / "mind.dat", dir / "mind.dat");
    int taught = 0;
    {
        testing::FakeShell shell;
        ChatSession session(shell, dir);
        EXPECT_TRUE(session.Start());
        for (const char* key : {"FixLayout", "Morphology", "Spelling"}) {
            session.settings().WriteProfileInt("Search", key, retries);
        }
        for (const Row& row : rows) {
            Dialog& d = session.dialog();
            session.transcript().ResetContent();
            d.m_replyHistory.clear();
            d.m_trainCues.clear();
            d.m_trainAnswers.clear();
            for (const std::string& line : {row.cue, "**" + row.answer, row.paraphrase}) {
                shell.input = line;
                session.OnGetReply();
            }
            if (session.lastAnswer().reply == row.answer) {
                ++taught;
            } else if (missed) {
                missed->push_back(Cp1251ToUtf8(row.paraphrase) + " -> " +
                                  Cp1251ToUtf8(session.lastAnswer().reply) + " (" +
                                  StrategyName(session.lastAnswer().strategy) + ")");
            }
        }
    }
    std::filesystem::remove_all(dir);
    return taught;
}

TEST(DefaultMindTeaching, ParaphrasesOfATaughtLineGetItsAnswer) {
#if !TN3_HAVE_STEMMER
    GTEST_SKIP() << "paraphrases reach a taught line by word forms: this build has no Snowball "
                    "stemmer (none is packaged for its target)";
#endif
    const std::vector<Row> rows = ReadRows();
    ASSERT_GE(rows.size(), 20u);
    std::vector<std::string> missed;
    const int with = CountTaughtAnswers(rows, 1, &missed);
    const int without = CountTaughtAnswers(rows, 0, nullptr);
    std::cout << "taught answers given to paraphrases: " << with << " of " << rows.size()
              << " with the retries, " << without << " without\n";
    for (const std::string& m : missed) {
        std::cout << "  not reached: " << m << "\n";
    }
    EXPECT_GE(with, without);
    // Rewordings of a taught line find it at least half the time.
    EXPECT_GE(2 * static_cast<std::size_t>(with), rows.size());
}

}  // namespace
}  // namespace tn3
