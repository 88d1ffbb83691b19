// How much of ordinary small talk the default knowledge base answers: every
// line of tests/fixtures/kb_coverage_lines.txt is sent as the first line of a
// fresh dialog through ChatSession with default settings, and the share
// answered by a matching strategy (not an escape line, an opening line or the
// fallback) must reach 85%. A line that a retry answered counts as matched;
// the share each retry rescued is printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "app/chat_session.h"
#include "engine/explain.h"
#include "engine/reference/strategies.h"
#include "engine/retries.h"
#include "fake_shell.h"
#include "mind/mind_lint.h"
#include "settings/settings_store.h"
#include "test_os.h"
#include "text/cp1251.h"
#include "text/file_io.h"
#include "text/lines.h"

namespace tn3 {
namespace {

bool IsMatching(Strategy s) {
    const StrategyInfo* row = FindStrategy(s);
    return row != nullptr && row->matching;
}

std::vector<std::string> FixtureLines() {
    std::string text;
    EXPECT_TRUE(Env::Default().ReadFile(
        std::filesystem::path(TN3_FIXTURES_DIR) / "kb_coverage_lines.txt", &text));
    std::vector<std::string> lines;
    for (const std::string& l : SplitLines(text)) {
        if (!l.empty()) {
            lines.push_back(Utf8ToCp1251(l));
        }
    }
    return lines;
}

// For every line of the fixture: /why explains the very record the session
// answered with, and the authoring tool's view of the file (MapMindContent
// and the cascade, what tn3-mind why runs) gives the same strategy and record.
// Every tenth line is checked against the plain scans as well (they are slow).
TEST(DefaultMindCoverage, WhyAgreesWithTheCascade) {
    const std::vector<std::string> lines = FixtureLines();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("kb_why_" + std::to_string(testing::OwnProcessId()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(std::filesystem::path(TN3_DATA_DIR) / "mind.dat", dir / "mind.dat");
    std::string content;
    ASSERT_TRUE(Env::Default().ReadFile(dir / "mind.dat", &content));
    const MindFileMap map = MapMindContent(content, true);
    const SettingsStore settings(dir / "tn3.ini");
    {
        testing::FakeShell shell;
        ChatSession session(shell, dir);
        ASSERT_TRUE(session.Start());
        RetryState retries;
        for (std::size_t n = 0; n < lines.size(); ++n) {
            const std::string& line = lines[n];
            SCOPED_TRACE(Cp1251ToUtf8(line));
            session.transcript().ResetContent();
            session.dialog().m_replyHistory.clear();
            shell.input = line;
            session.OnGetReply();
            const CascadeResult& last = session.lastAnswer();
            if (last.strategy == Strategy::Correction) {
                continue;
            }

            StringList history;
            const StringList none;
            SearchContext ctx{map.mind, history, none, none, session.wordsMin(), &retries};
            const CascadeResult tool = RunCascade(ctx, settings, session.lastLine());
            EXPECT_EQ(StrategyName(tool.strategy), StrategyName(last.strategy));
            EXPECT_EQ(tool.record, last.record);
            EXPECT_EQ(tool.retry, last.retry);
            // The plain scans know no retries: they answer only lines that match as typed.
            if (n % 10 == 0 && last.retry == Retry::None) {
                ctx.retries = nullptr;
                history.clear();
                const CascadeResult plain =
                    reference::RunCascade(ctx, settings, session.lastLine());
                EXPECT_EQ(StrategyName(plain.strategy), StrategyName(last.strategy));
                EXPECT_EQ(plain.record, last.record);
            }

            ExplainInput in{session.mind(),
                            session.lastLine(),
                            last,
                            session.wordsMin(),
                            &session.dialog().m_trainCues,
                            {}};
            std::string why;
            for (const std::string& l : ExplainAnswer(in)) {
                why += l + "\n";
            }
            EXPECT_EQ(why.find("no longer matches"), std::string::npos) << Cp1251ToUtf8(why);
            const StrategyInfo* row = FindStrategy(last.strategy);
            if (row != nullptr && row->source != RecordSource::Taught) {
                EXPECT_NE(why.find("record " + std::to_string(last.record)), std::string::npos)
                    << Cp1251ToUtf8(why);
            }
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(DefaultMindCoverage, AnswersMostSmallTalkByMatching) {
    const std::vector<std::string> lines = FixtureLines();
    ASSERT_GE(lines.size(), 200u);

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("kb_coverage_" + std::to_string(tn3::testing::OwnProcessId()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(std::filesystem::path(TN3_DATA_DIR) / "mind.dat", dir / "mind.dat");

    int matched = 0;
    std::map<std::string, int> byStrategy;
    std::map<std::string, int> byRetry;  // lines only a retry answered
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
            if (session.lastAnswer().retry != Retry::None) {
                ++byRetry[RetryName(session.lastAnswer().retry)];
            }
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
    for (const auto& [name, n] : byRetry) {
        std::cout << "  rescued by the " << name << " retry: " << n << " ("
                  << 100.0 * n / static_cast<double>(lines.size()) << "%)\n";
    }
    for (const std::string& m : missed) {
        std::cout << "  not matched: " << m << "\n";
    }
    EXPECT_GE(share, 85.0);
}

}  // namespace
}  // namespace tn3
