// How much of ordinary small talk the default knowledge base answers: every
// line of tests/fixtures/kb_coverage_lines.txt is sent as the first line of a
// fresh dialog through ChatSession with default settings, and the share
// answered by a matching strategy (not an escape line, an opening line or the
// fallback) must reach 85%.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "app/chat_session.h"
#include "fake_shell.h"
#include "test_os.h"
#include "text/cp1251.h"
#include "text/file_io.h"
#include "text/lines.h"

namespace tn3 {
namespace {

bool IsMatching(Strategy s) {
    switch (s) {
        case Strategy::Entires:
        case Strategy::Sentences:
        case Strategy::MainWords:
        case Strategy::Trained:
        case Strategy::KeyWords:
        case Strategy::Stems:
        case Strategy::SpecWords:
            return true;
        default:
            return false;
    }
}

TEST(DefaultMindCoverage, AnswersMostSmallTalkByMatching) {
    std::string text;
    ASSERT_TRUE(Env::Default().ReadFile(
        std::filesystem::path(TN3_FIXTURES_DIR) / "kb_coverage_lines.txt", &text));
    std::vector<std::string> lines;
    for (const std::string& l : SplitLines(text)) {
        if (!l.empty()) {
            lines.push_back(Utf8ToCp1251(l));
        }
    }
    ASSERT_GE(lines.size(), 200u);

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("kb_coverage_" + std::to_string(tn3::testing::OwnProcessId()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(std::filesystem::path(TN3_DATA_DIR) / "mind.dat", dir / "mind.dat");

    int matched = 0;
    std::map<std::string, int> byStrategy;
    std::vector<std::string> missed;
    {
        testing::FakeShell shell;
        ChatSession session(shell, dir);
        ASSERT_TRUE(session.Start());
        for (const std::string& line : lines) {
            // A fresh dialog: nothing said yet, nothing to refuse.
            session.transcript().ResetContent();
            session.dialog().m_replyHistory.clear();
            shell.input = line;
            session.OnGetReply();
            const Strategy s = session.lastAnswer().strategy;
            ++byStrategy[StrategyName(s)];
            if (IsMatching(s)) {
                ++matched;
            } else {
                missed.push_back(Cp1251ToUtf8(line));
            }
        }
    }
    std::filesystem::remove_all(dir);

    const double share = 100.0 * matched / static_cast<double>(lines.size());
    std::cout << "default knowledge base coverage: " << matched << " of " << lines.size()
              << " lines (" << share << "%) answered by a matching strategy\n";
    for (const auto& [name, n] : byStrategy) {
        std::cout << "  " << name << ": " << n << "\n";
    }
    for (const std::string& m : missed) {
        std::cout << "  not matched: " << m << "\n";
    }
    EXPECT_GE(share, 85.0);
}

}  // namespace
}  // namespace tn3
