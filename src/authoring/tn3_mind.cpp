// tn3-mind: a tool for the authors of knowledge bases.
//
//   tn3-mind stats FILE       counts per record kind, duplicates, index entries
//   tn3-mind lint FILE        records that can never match or always match;
//                             exit status 1 when an error is found
//   tn3-mind why FILE LINE    which strategy answers LINE as the first line of a
//                             dialog, from which record, and why (settings from
//                             tn3.ini beside the executable, defaults without it)
//
// Files are read as Windows-1251; LINE and all output are UTF-8.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "mind/mind_lint.h"
#include "text/cp1251.h"
#include "text/file_io.h"

namespace {

using tn3::Cp1251ToUtf8;

int Usage() {
    std::cerr << "usage: tn3-mind stats FILE\n"
                 "       tn3-mind lint FILE\n"
                 "       tn3-mind why FILE LINE\n";
    return 2;
}

bool ReadMindFile(const std::filesystem::path& path, std::string* content) {
    if (!tn3::Env::Default().ReadFile(path, content)) {
        std::cerr << "tn3-mind: cannot read " << path.string() << "\n";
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

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2) {
        return Usage();
    }
    std::string content;
    if (args[0] == "stats" && args.size() == 2) {
        return ReadMindFile(args[1], &content) ? Stats(content) : 2;
    }
    if (args[0] == "lint" && args.size() == 2) {
        return ReadMindFile(args[1], &content) ? Lint(content, args[1]) : 2;
    }
    return Usage();
}
