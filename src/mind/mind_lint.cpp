#include "mind/mind_lint.h"

#include <algorithm>
#include <string>

#include "mind/mind_file.h"
#include "text/cp1251.h"
#include "text/lines.h"
#include "text/matching.h"

namespace tn3 {

namespace {

constexpr std::array<PairKind, 5> kPairKinds = {PairKind::Plain, PairKind::Round, PairKind::Bar,
                                                PairKind::Brace, PairKind::Square};
constexpr std::array<ListKind, 5> kListKinds = {ListKind::Questions, ListKind::Ignored,
                                                ListKind::Escapes, ListKind::Thoughts,
                                                ListKind::Initials};

bool HasBrackets(std::string_view line, char open, char close) {
    return line.size() >= 2 && line[0] == ' ' && line[1] == open && line.back() == close;
}

bool IsTag(std::string_view line) {
    return line == kTagInitial || line == kTagEscape || line == kTagThought ||
           line == kTagIgnored || line == kTagQuestion;
}

bool IsBracketLine(std::string_view line) {
    return HasBrackets(line, '(', ')') || HasBrackets(line, '|', '|') ||
           HasBrackets(line, '{', '}') || HasBrackets(line, '[', ']');
}

// The kind LoadMind gives a record of two non-empty lines, and the cue it stores.
RecordKind Classify(std::string_view first, std::string_view second, std::string* cue) {
    struct Tag {
        const char* text;
        RecordKind kind;
    };
    static const Tag kTags[] = {{kTagInitial, RecordKind::Initial},
                                {kTagEscape, RecordKind::Escape},
                                {kTagThought, RecordKind::Thought},
                                {kTagIgnored, RecordKind::Ignored},
                                {kTagQuestion, RecordKind::Question}};
    for (const Tag& t : kTags) {
        if (first == t.text) {
            *cue = std::string(second);
            return t.kind;
        }
    }
    if (HasBrackets(first, '(', ')')) {
        *cue = std::string(first.substr(2, first.size() - 3));
        return RecordKind::Round;
    }
    if (HasBrackets(first, '|', '|')) {
        *cue = std::string(first.substr(2));
        return RecordKind::Bar;
    }
    if (HasBrackets(first, '{', '}')) {
        *cue = std::string(first.substr(2, first.size() - 3));
        return RecordKind::Brace;
    }
    if (HasBrackets(first, '[', ']')) {
        *cue = std::string(first.substr(2, first.size() - 3));
        return RecordKind::Square;
    }
    *cue = std::string(first);
    return RecordKind::Plain;
}

bool EndsWithMark(std::string_view s) {
    return !s.empty() && (s.back() == '.' || s.back() == '?' || s.back() == '!');
}

// The word that SplitWords drops because no separator closes it (empty if none).
std::string LostLastWord(std::string_view text) {
    std::size_t start = text.size();
    while (start > 0 && IsWordChar(LowerCp1251(text[start - 1]))) {
        --start;
    }
    std::string word = LowerCp1251(text.substr(start));
    if (word == "-" || word == "'") {
        return {};
    }
    return word;
}

std::string Quote(std::string_view text) {
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on "..." + std::string.
    std::string quoted(1, '"');
    quoted.append(text);
    quoted.push_back('"');
    return quoted;
}

std::string LineRange(int first) {
    return "lines " + std::to_string(first) + "-" + std::to_string(first + 1);
}

}  // namespace

const char* RecordKindName(RecordKind kind) {
    switch (kind) {
        case RecordKind::Skipped:
            return "skipped";
        case RecordKind::Plain:
            return "plain";
        case RecordKind::Round:
            return "round";
        case RecordKind::Bar:
            return "bar";
        case RecordKind::Brace:
            return "brace";
        case RecordKind::Square:
            return "square";
        case RecordKind::Question:
            return "question";
        case RecordKind::Ignored:
            return "ignored";
        case RecordKind::Escape:
            return "escape";
        case RecordKind::Initial:
            return "initial";
        case RecordKind::Thought:
            return "thought";
    }
    return "?";
}

int MindFileMap::LineOf(PairKind kind, int position) const {
    const auto& v = pairLines[static_cast<int>(kind)];
    return position >= 0 && position < static_cast<int>(v.size()) ? v[position] : 0;
}

int MindFileMap::LineOf(ListKind kind, int position) const {
    const auto& v = listLines[static_cast<int>(kind)];
    return position >= 0 && position < static_cast<int>(v.size()) ? v[position] : 0;
}

MindFileMap MapMindContent(std::string_view content, bool dupCheck) {
    MindFileMap map;
    map.lines = SplitLines(content);
    for (std::size_t i = 0; i < map.lines.size(); i += 2) {
        MindRecord r;
        r.line = static_cast<int>(i) + 1;
        r.first = map.lines[i];
        if (i + 1 < map.lines.size()) {
            r.second = map.lines[i + 1];
        }
        if (r.first.empty() || r.second.empty()) {
            map.records.push_back(std::move(r));
            continue;
        }
        r.kind = Classify(r.first, r.second, &r.cue);
        // Load the record alone into the growing Mind: the loader itself decides
        // whether it is added, and the array that grew tells where it went.
        std::array<std::size_t, 5> pairSizes{};
        std::array<std::size_t, 5> listSizes{};
        for (int k = 0; k < 5; ++k) {
            pairSizes[k] = map.mind.Cues(kPairKinds[k]).size();
            listSizes[k] = map.mind.List(kListKinds[k]).size();
        }
        LoadMindFromContent(map.mind, r.first + "\n" + r.second + "\n", dupCheck);
        for (int k = 0; k < 5; ++k) {
            if (map.mind.Cues(kPairKinds[k]).size() > pairSizes[k]) {
                map.pairLines[static_cast<int>(kPairKinds[k])].push_back(r.line);
                r.added = true;
            }
            if (map.mind.List(kListKinds[k]).size() > listSizes[k]) {
                map.listLines[static_cast<int>(kListKinds[k])].push_back(r.line);
                r.added = true;
            }
        }
        map.records.push_back(std::move(r));
    }
    return map;
}

MindStats ComputeStats(const MindFileMap& map) {
    MindStats s;
    s.lines = static_cast<int>(map.lines.size());
    for (const MindRecord& r : map.records) {
        const int k = static_cast<int>(r.kind);
        ++s.inFile[k];
        if (r.kind == RecordKind::Skipped) {
            ++s.skipped;
        } else if (r.added) {
            ++s.loaded[k];
        } else {
            ++s.duplicates;
        }
    }
    s.indexEntries = static_cast<int>(map.mind.sentenceIndex().size());
    return s;
}

std::vector<LintIssue> LintMindContent(std::string_view content) {
    const MindFileMap map = MapMindContent(content, true);
    const TextList& questions = map.mind.questions();
    const TextList& ignored = map.mind.ignored();
    std::vector<LintIssue> issues;
    auto error = [&](int line, std::string msg) { issues.push_back({line, true, std::move(msg)}); };
    auto warn = [&](int line, std::string msg) { issues.push_back({line, false, std::move(msg)}); };

    for (const MindRecord& r : map.records) {
        if (r.kind == RecordKind::Skipped) {
            if (r.line == static_cast<int>(map.lines.size())) {
                error(r.line, "last line has no partner line: it is never loaded");
            } else if (r.first.empty() && r.second.empty()) {
                error(r.line,
                      "two empty lines: the record of " + LineRange(r.line) + " is skipped");
            } else {
                const int empty = r.first.empty() ? r.line : r.line + 1;
                error(empty, "empty line: the record of " + LineRange(r.line) +
                                 " is skipped, and the record pairs after it are read one line "
                                 "off unless another empty line follows");
            }
            continue;
        }
        if (IsTag(r.second) || (IsBracketLine(r.second) && r.kind != RecordKind::Plain)) {
            error(r.line + 1, "the second line of the record " + Quote(r.second) +
                                  " reads like a tag or a bracket cue: the record pairs are "
                                  "probably shifted by a missing or extra line above");
        }
        std::string trimmed = r.first;
        trimmed.erase(0, trimmed.find_first_not_of(" \t"));
        trimmed.erase(trimmed.find_last_not_of(" \t") + 1);
        for (const char* tag : {kTagInitial, kTagEscape, kTagThought, kTagIgnored, kTagQuestion}) {
            std::string bare = std::string(tag).substr(1);
            std::string upper = trimmed;
            std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
                return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
            });
            if (r.first != tag && upper == bare) {
                error(r.line, "tag " + Quote(r.first) + " is not exactly " + Quote(tag) +
                                  " (one leading blank, nothing after): read as a plain pair");
            }
        }

        StringList words;
        switch (r.kind) {
            case RecordKind::Plain: {
                if (!r.first.empty() && r.first[0] == ' ') {
                    const bool opener =
                        r.first.size() >= 2 &&
                        std::string_view("([{|").find(r.first[1]) != std::string_view::npos;
                    if (opener) {
                        error(r.line, "cue " + Quote(r.first) +
                                          " opens a bracket form without its closer: read as a "
                                          "plain pair that no typed line can equal");
                    } else {
                        warn(r.line, "plain cue begins with a blank: no typed line equals it");
                    }
                }
                StringList sentences;
                if (!EndsWithMark(r.cue)) {
                    if (SplitSentences(r.cue, sentences) == 0) {
                        error(r.line, "plain cue " + Quote(r.cue) +
                                          " has no closing mark: it can never match");
                    } else {
                        warn(r.line, "plain cue " + Quote(r.cue) +
                                         " does not end with a mark: only its sentences before "
                                         "the last mark can match");
                    }
                }
                if (r.second == r.first) {
                    error(r.line + 1, "the answer repeats its cue");
                }
                break;
            }
            case RecordKind::Round:
            case RecordKind::Brace: {
                const char* what = r.kind == RecordKind::Round ? "round" : "brace";
                SplitWords(r.cue, words, questions);
                const std::string lost = LostLastWord(r.cue);
                if (words.empty()) {
                    error(r.line, std::string(what) + " cue " + Quote(r.cue) + " has no word" +
                                      (lost.empty() ? ""
                                                    : " (" + Quote(lost) +
                                                          " is lost for lack of a closing mark)") +
                                      (r.kind == RecordKind::Round
                                           ? ": it matches every sentence of its kind"
                                           : ": it can never match"));
                } else if (!lost.empty()) {
                    error(r.line, std::string(what) + " cue " + Quote(r.cue) + ": its last word " +
                                      Quote(lost) + " is lost for lack of a closing mark");
                }
                if (r.kind == RecordKind::Brace && !words.empty() &&
                    std::none_of(words.begin(), words.end(), [&](const std::string& w) {
                        return FindExact(w, ignored) != -1;
                    })) {
                    error(r.line, "brace cue " + Quote(r.cue) +
                                      " holds no word of the ignored list: it can never match");
                }
                if (LowerCp1251(r.second) == LowerCp1251(r.cue)) {
                    error(r.line + 1, "the answer repeats its cue");
                }
                break;
            }
            case RecordKind::Bar: {
                SplitWords(r.cue, words, questions);
                if (words.empty()) {
                    error(r.line, "bar cue " + Quote(r.first) +
                                      " has no stem: it matches every sentence (with stems on)");
                }
                if (LowerCp1251(r.second) + "|" == LowerCp1251(r.cue)) {
                    error(r.line + 1, "the answer repeats its cue");
                }
                break;
            }
            case RecordKind::Square: {
                const bool inner =
                    r.cue.size() > 1 &&
                    r.cue.substr(0, r.cue.size() - 1).find_first_of(".?!") != std::string::npos;
                if (!EndsWithMark(r.cue)) {
                    error(r.line, "square cue " + Quote(r.cue) +
                                      " lacks its closing mark: it can never match");
                } else if (r.cue.size() < 2 || r.cue[0] == ' ' || inner) {
                    error(r.line, "square cue " + Quote(r.cue) +
                                      " is not one sentence as the line is cut: it can never "
                                      "match");
                }
                if (r.second == r.cue) {
                    error(r.line + 1, "the answer repeats its cue");
                }
                break;
            }
            case RecordKind::Question:
            case RecordKind::Ignored: {
                const char* what = r.kind == RecordKind::Question ? "question" : "ignored";
                if (LowerCp1251(r.second) != r.second) {
                    error(r.line + 1, std::string(what) + " word " + Quote(r.second) +
                                          " has a capital letter: it never equals a word");
                } else if (!std::all_of(r.second.begin(), r.second.end(), IsWordChar)) {
                    error(r.line + 1, std::string(what) + " word " + Quote(r.second) +
                                          " holds a character that ends words: it never equals "
                                          "a word");
                }
                break;
            }
            case RecordKind::Thought:
                if (!r.second.empty() && r.second[0] == '#') {
                    warn(r.line + 1,
                         "command thought " + Quote(r.second) + ": it is run, not shown");
                }
                break;
            default:
                break;
        }
    }
    std::stable_sort(issues.begin(), issues.end(),
                     [](const LintIssue& a, const LintIssue& b) { return a.line < b.line; });
    return issues;
}

}  // namespace tn3
