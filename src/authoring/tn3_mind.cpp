// tn3-mind: a tool for the authors of knowledge bases.
//
//   tn3-mind stats FILE       counts per record kind, duplicates, index entries
//   tn3-mind lint FILE        records that can never match or always match;
//                             exit status 1 when an error is found
//   tn3-mind coverage FILE LINES
//                             the share of the lines of LINES (UTF-8, one a
//                             line) that a matching strategy answers, each as
//                             the first line of a dialog (settings as for why),
//                             and the share each retry rescued
//   tn3-mind why FILE LINE    which strategy answers LINE as the first line of a
//                             dialog, from which record, and why (settings from
//                             the chat's own tn3.ini, defaults without it)
//   tn3-mind --help           this list and the settings file used
//
// Files are read as Windows-1251; LINE and all output are UTF-8.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "engine/cascade.h"
#include "engine/explain.h"
#include "engine/retries.h"
#include "engine/user_line.h"
#include "mind/mind_lint.h"
#include "platform/app_paths.h"
#include "platform/process.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "text/cp1251.h"
#include "text/file_io.h"
#include "text/lines.h"

namespace {

using tn3::Cp1251ToUtf8;

constexpr const char* kUsage =
    "usage: tn3-mind stats FILE\n"
    "       tn3-mind lint FILE\n"
    "       tn3-mind why FILE LINE\n"
    "       tn3-mind coverage FILE LINES\n";

int Usage() {
    std::cerr << kUsage;
    return 2;
}

int Help(const std::filesystem::path& ini) {
    std::cout << kUsage
              << "\n"
                 "stats     counts per record kind, duplicates, index entries\n"
                 "lint      records that can never match or always match (exit status 1 on an "
                 "error)\n"
                 "why       which strategy answers LINE as the first line of a dialog, and why\n"
                 "coverage  the share of the lines of the file LINES that a matching strategy "
                 "answers\n"
                 "\n"
                 "FILE and LINES are read as Windows-1251; LINE and all output are UTF-8.\n"
                 "why and coverage use the chat's settings: "
              << tn3::PathToUtf8(ini) << "\n";
    return 0;
}

bool ReadMindFile(const std::filesystem::path& path, std::string* content) {
    if (!tn3::Env::Default().ReadFile(path, content)) {
        std::cerr << "tn3-mind: cannot read " << tn3::PathToUtf8(path) << "\n";
        return false;
    }
    return true;
}

int Stats(const std::string& content) {
    const tn3::MindFileMap map = tn3::MapMindContent(content, true);
    const tn3::MindStats s = tn3::ComputeStats(map);
    using K = tn3::RecordKind;
    const K kinds[] = {K::Plain,    K::Round,   K::Square, K::Bar,     K::Brace,
                       K::Question, K::Ignored, K::Escape, K::Initial, K::Thought};
    int records = 0;
    int loaded = 0;
    std::printf("%-10s %8s %8s\n", "kind", "records", "loaded");
    for (K k : kinds) {
        const int i = static_cast<int>(k);
        std::printf("%-10s %8d %8d\n", tn3::RecordKindName(k), s.inFile[i], s.loaded[i]);
        records += s.inFile[i];
        loaded += s.loaded[i];
    }
    std::printf("%-10s %8d %8d\n", "total", records, loaded);
    std::printf("lines: %d\n", s.lines);
    std::printf("skipped records (an empty line): %d\n", s.skipped);
    std::printf("duplicates (not loaded): %d\n", s.duplicates);
    std::printf("sentence-index entries: %d\n", s.indexEntries);
    return 0;
}

int Lint(const std::string& content, const std::string& name) {
    int errors = 0;
    int warnings = 0;
    for (const tn3::LintIssue& issue : tn3::LintMindContent(content)) {
        std::cout << name << ":" << issue.line << ": " << (issue.error ? "error" : "warning")
                  << ": " << Cp1251ToUtf8(issue.message) << "\n";
        ++(issue.error ? errors : warnings);
    }
    std::cout << name << ": " << errors << " error(s), " << warnings << " warning(s)\n";
    return errors > 0 ? 1 : 0;
}

// The line as the reply pipeline hands it to the strategies at the start of a
// dialog: leading blanks removed, the closing mark added as [Dialog] AutoEnd and
// Punctuation say, and "**" dropped (a correction with nothing to correct).
// Empty when the pipeline would not run the strategies.
std::string NormaliseLine(std::string line, const tn3::SettingsStore& settings, std::string* why) {
    tn3::UserLine ready = tn3::PrepareUserLine(std::move(line), settings);
    switch (ready.refusal) {
        case tn3::LineRefusal::kEmpty:
            *why = "an empty line is not answered";
            return {};
        case tn3::LineRefusal::kNoMark:
            *why = "the line has no closing mark and [Dialog] AutoEnd is off: it is refused";
            return {};
        case tn3::LineRefusal::kBareCorrection:
            *why = "a line of \"**\" alone is not answered";
            return {};
        case tn3::LineRefusal::kNone:
            break;
    }
    if (ready.correction)
        ready.text.erase(0, 2);
    return ready.text;
}

int Why(const std::string& content, const std::filesystem::path& iniPath,
        const std::string& utf8Line) {
    namespace keys = tn3::keys;
    const tn3::SettingsStore settings(iniPath);
    const bool dupCheck = tn3::Get(settings, keys::kDupCheck) != 0;
    const tn3::MindFileMap map = tn3::MapMindContent(content, dupCheck);
    const int wordsMin = tn3::WordsMin(settings);
    std::string refusal;
    const std::string line = NormaliseLine(tn3::Utf8ToCp1251(utf8Line), settings, &refusal);
    std::cout << "settings: " << tn3::PathToUtf8(iniPath)
              << (std::filesystem::exists(iniPath) ? "" : " (absent: defaults)") << "\n";
    if (line.empty()) {
        std::cout << refusal << "\n";
        return 0;
    }
    std::cout << "line: \"" << Cp1251ToUtf8(line) << "\"\n";
    tn3::StringList history;
    const tn3::StringList none;
    tn3::RetryState retries;
    tn3::SearchContext ctx{map.mind, history, none, none, wordsMin, &retries};
    const tn3::CascadeResult result = tn3::RunCascade(ctx, settings, line);
    std::cout << "strategy: " << tn3::StrategyName(result.strategy) << "\n";
    if (result.retry != tn3::Retry::None) {
        std::cout << "retry: " << tn3::RetryName(result.retry) << "\n";
    }
    tn3::CascadeResult shown = result;
    if (shown.strategy == tn3::Strategy::None) {
        shown.reply = tn3::NotClearLine(settings);
    }
    tn3::ExplainInput in{map.mind, line, shown, wordsMin, nullptr, {}};
    in.locate = [&map](tn3::Strategy s, int position) -> std::string {
        // The file line of the record, found through the array the strategy reads.
        const tn3::StrategyInfo* row = tn3::FindStrategy(s);
        int fileLine = 0;
        if (row != nullptr && row->source == tn3::RecordSource::Pairs) {
            fileLine = map.LineOf(row->pairs, position);
        } else if (row != nullptr && row->source == tn3::RecordSource::List) {
            fileLine = map.LineOf(row->list, position);
        }
        return fileLine > 0 ? "line " + std::to_string(fileLine) : std::string();
    };
    for (const std::string& l : tn3::ExplainAnswer(in)) {
        std::cout << Cp1251ToUtf8(l) << "\n";
    }
    return 0;
}

bool IsMatching(tn3::Strategy s) {
    const tn3::StrategyInfo* row = tn3::FindStrategy(s);
    return row != nullptr && row->matching;
}

int Coverage(const std::string& content, const std::filesystem::path& iniPath,
             const std::string& linesUtf8) {
    namespace keys = tn3::keys;
    const tn3::SettingsStore settings(iniPath);
    const tn3::MindFileMap map =
        tn3::MapMindContent(content, tn3::Get(settings, keys::kDupCheck) != 0);
    const int wordsMin = tn3::WordsMin(settings);
    int total = 0;
    int matched = 0;
    std::map<std::string, int> byStrategy;
    std::map<std::string, int> byRetry;
    tn3::RetryState retries;
    for (const std::string& raw : tn3::SplitLines(linesUtf8)) {
        std::string refusal;
        const std::string line = NormaliseLine(tn3::Utf8ToCp1251(raw), settings, &refusal);
        if (line.empty()) {
            continue;
        }
        ++total;
        tn3::StringList history;
        const tn3::StringList none;
        tn3::SearchContext ctx{map.mind, history, none, none, wordsMin, &retries};
        const tn3::CascadeResult r = tn3::RunCascade(ctx, settings, line);
        ++byStrategy[tn3::StrategyName(r.strategy)];
        if (r.retry != tn3::Retry::None) {
            ++byRetry[tn3::RetryName(r.retry)];
        }
        if (IsMatching(r.strategy)) {
            ++matched;
        } else {
            std::cout << "not matched (" << tn3::StrategyName(r.strategy) << "): " << raw << "\n";
        }
    }
    for (const auto& [name, n] : byStrategy) {
        std::cout << name << ": " << n << "\n";
    }
    // The lines that only a retry answered, by retry, as a share of all lines.
    for (const auto& [name, n] : byRetry) {
        std::printf("rescued by the %s retry: %d (%.1f%%)\n", name.c_str(), n,
                    total ? 100.0 * n / total : 0.0);
    }
    std::printf("coverage: %d of %d lines (%.1f%%) answered by a matching strategy\n", matched,
                total, total ? 100.0 * matched / total : 0.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    tn3::UseBinaryStandardOutput();
    const std::vector<std::string> args = tn3::Utf8Arguments(argc, argv);
    // Settings come from where the chat keeps them (beside the executable or
    // the user's config folder).
    const std::filesystem::path ini = tn3::FindAppPaths(tn3::ExecutableDir()).settingsFile;
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        return Help(ini);
    }
    if (args.size() < 2) {
        return Usage();
    }
    std::string content;
    if (args[0] == "stats" && args.size() == 2) {
        return ReadMindFile(tn3::PathFromUtf8(args[1]), &content) ? Stats(content) : 2;
    }
    if (args[0] == "lint" && args.size() == 2) {
        return ReadMindFile(tn3::PathFromUtf8(args[1]), &content) ? Lint(content, args[1]) : 2;
    }
    if ((args[0] == "why" || args[0] == "coverage") && args.size() == 3) {
        if (!ReadMindFile(tn3::PathFromUtf8(args[1]), &content)) {
            return 2;
        }
        if (args[0] == "why") {
            return Why(content, ini, args[2]);
        }
        std::string lines;
        if (!ReadMindFile(tn3::PathFromUtf8(args[2]), &lines)) {
            return 2;
        }
        return Coverage(content, ini, lines);
    }
    return Usage();
}
