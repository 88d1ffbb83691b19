/*
 * Loads mind-file content into a map whose own Mind starts empty, keeping each record with its
 * kind, its outcome and its first line; statistics and lint are then read off that map.
 * MapMindContent parses a copy of the content adopted by the map's Mind, adds each record by
 * AddRecord and notes the line of every added pair or list element per kind, so LineOf can turn an
 * array position back into a file line. ComputeStats counts records by kind and outcome.
 * LintMindContent maps the whole file first and only then runs each record through a Linter, so
 * checks that read the questions or ignored lists see every such element of the file, including
 * those below the record.
 */
#include "mind/mind_lint.h"

#include <algorithm>
#include <string>

#include "text/cp1251.h"
#include "text/matching.h"

namespace tn3 {

namespace {

// The word that SplitWords drops because no separator closes it (empty if none).
std::string LostLastWord(std::string_view text) {
    // Walks back from the end over bytes that are word characters once lowered: "how are you"
    // stops at the blank and gives "you", while a text ending in a mark stops at once and gives
    // nothing.
    std::size_t start = text.size();
    while (start > 0 && IsWordChar(LowerCp1251(text[start - 1]))) {
        --start;
    }
    std::string word = LowerCp1251(text.substr(start));
    // A tail made only of a hyphen or an apostrophe is not reported as a lost word.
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

// The upper-case ASCII letters of text, other bytes as they are.
std::string UpperAscii(std::string_view text) {
    // Only a-z change, so Windows-1251 letters above ASCII keep their case.
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
        return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return upper;
}

// The checks of lint, one step per concern, over the records of a map. Each
// step adds its issues; Finish puts them in line order (a stable sort, so the
// issues of one line keep the order of the steps).
class Linter {
  public:
    explicit Linter(const MindFileMap& map) : map_(map) {}

    // A skipped record gets only the skipped check; every other record gets the shift and
    // tag-spelling checks first, then the check of its kind, and kinds without a case get only
    // those two.
    void Check(const MappedRecord& r) {
        if (r.kind == RecordKind::Skipped) {
            CheckSkipped(r);
            return;
        }
        CheckShifted(r);
        CheckTagSpelling(r);
        switch (r.kind) {
            case RecordKind::Plain:
                CheckPlain(r);
                break;
            case RecordKind::Round:
            case RecordKind::Brace:
                CheckRoundOrBrace(r);
                break;
            case RecordKind::Bar:
                CheckBar(r);
                break;
            case RecordKind::Square:
                CheckSquare(r);
                break;
            case RecordKind::Question:
            case RecordKind::Ignored:
                CheckWordList(r);
                break;
            case RecordKind::Thought:
                CheckThought(r);
                break;
            default:
                break;
        }
    }

    // Moves the issues out, so a Linter gives its issues once.
    std::vector<LintIssue> Finish() {
        std::stable_sort(issues_.begin(), issues_.end(),
                         [](const LintIssue& a, const LintIssue& b) { return a.line < b.line; });
        return std::move(issues_);
    }

  private:
    void Error(int line, std::string msg) { issues_.push_back({line, true, std::move(msg)}); }
    void Warn(int line, std::string msg) { issues_.push_back({line, false, std::move(msg)}); }

    // A record with an empty line, or a last line alone.
    void CheckSkipped(const MappedRecord& r) {
        // An odd last line of the file has no second line to pair with.
        if (r.partnerless) {
            Error(r.line, "last line has no partner line: it is never loaded");
        } else if (r.first.empty() && r.second.empty()) {
            Error(r.line, "two empty lines: the record of " + LineRange(r.line) + " is skipped");
        } else {
            const int empty = r.first.empty() ? r.line : r.line + 1;
            Error(empty, "empty line: the record of " + LineRange(r.line) +
                             " is skipped, and the record pairs after it are read one line "
                             "off unless another empty line follows");
        }
    }

    // A second line that reads like a first line: the pairing slipped above.
    void CheckShifted(const MappedRecord& r) {
        // A bracket line as second line is flagged only in records that are not plain.
        if (IsTagLine(r.second) || (IsBracketLine(r.second) && r.kind != RecordKind::Plain)) {
            Error(r.line + 1, "the second line of the record " + Quote(r.second) +
                                  " reads like a tag or a bracket cue: the record pairs are "
                                  "probably shifted by a missing or extra line above");
        }
    }

    // A first line that is a tag but for blanks or letter case.
    void CheckTagSpelling(const MappedRecord& r) {
        std::string trimmed(r.first);
        // An all-blank line ends up empty: erasing from npos clears nothing more, and
        // find_last_not_of gives npos, which plus one erases from 0.
        trimmed.erase(0, trimmed.find_first_not_of(" \t"));
        trimmed.erase(trimmed.find_last_not_of(" \t") + 1);
        const std::string upper = UpperAscii(trimmed);
        for (const char* tag : {kTagInitial, kTagEscape, kTagThought, kTagIgnored, kTagQuestion}) {
            // Flags a first line that is not exactly the tag but equals it once trimmed and
            // upper-cased in ASCII, compared against the tag without its first character; each tag
            // is compared in turn.
            if (r.first != tag && upper == std::string_view(tag).substr(1)) {
                Error(r.line, "tag " + Quote(r.first) + " is not exactly " + Quote(tag) +
                                  " (one leading blank, nothing after): read as a plain pair");
            }
        }
    }

    void CheckPlain(const MappedRecord& r) {
        // A leading blank followed by one of ( [ { | is taken as a bracket form missing its
        // closer, an error; any other leading blank is only a warning.
        if (!r.first.empty() && r.first[0] == ' ') {
            const bool opener = r.first.size() >= 2 &&
                                std::string_view("([{|").find(r.first[1]) != std::string_view::npos;
            if (opener) {
                Error(r.line, "cue " + Quote(r.first) +
                                  " opens a bracket form without its closer: read as a "
                                  "plain pair that no typed line can equal");
            } else {
                Warn(r.line, "plain cue begins with a blank: no typed line equals it");
            }
        }
        StringList sentences;
        if (!EndsWithMark(r.cue)) {
            // SplitSentences giving no sentence means the cue holds no mark anywhere, so nothing
            // of it can match.
            if (SplitSentences(r.cue, sentences) == 0) {
                Error(r.line,
                      "plain cue " + Quote(r.cue) + " has no closing mark: it can never match");
            } else {
                Warn(r.line, "plain cue " + Quote(r.cue) +
                                 " does not end with a mark: only its sentences before "
                                 "the last mark can match");
            }
        }
        // The plain check compares bytes exactly, unlike the round, brace and bar checks, which
        // compare lower-cased text.
        if (r.second == r.first) {
            Error(r.line + 1, "the answer repeats its cue");
        }
    }

    void CheckRoundOrBrace(const MappedRecord& r) {
        const bool round = r.kind == RecordKind::Round;
        const std::string what = round ? "round" : "brace";
        StringList words;
        SplitWords(r.cue, words, map_.mind.questions());
        const std::string lost = LostLastWord(r.cue);
        // The consequence named depends on the kind: a wordless round cue matches every sentence,
        // a wordless brace cue never matches.
        if (words.empty()) {
            Error(r.line,
                  what + " cue " + Quote(r.cue) + " has no word" +
                      (lost.empty() ? ""
                                    : " (" + Quote(lost) + " is lost for lack of a closing mark)") +
                      (round ? ": it matches every sentence of its kind" : ": it can never match"));
        } else if (!lost.empty()) {
            Error(r.line, what + " cue " + Quote(r.cue) + ": its last word " + Quote(lost) +
                              " is lost for lack of a closing mark");
        }
        const TextList& ignored = map_.mind.ignored();
        // A brace cue must hold at least one word that FindExact finds in the ignored list; an
        // empty word list was already reported above.
        if (!round && !words.empty() &&
            std::none_of(words.begin(), words.end(),
                         [&](const std::string& w) { return FindExact(w, ignored) != -1; })) {
            Error(r.line, "brace cue " + Quote(r.cue) +
                              " holds no word of the ignored list: it can never match");
        }
        if (LowerCp1251(r.second) == LowerCp1251(r.cue)) {
            Error(r.line + 1, "the answer repeats its cue");
        }
    }

    void CheckBar(const MappedRecord& r) {
        StringList words;
        SplitWords(r.cue, words, map_.mind.questions());
        if (words.empty()) {
            Error(r.line, "bar cue " + Quote(r.first) +
                              " has no stem: it matches every sentence (with stems on)");
        }
        // The bar cue keeps its closing bar, so the answer is compared with a bar appended: cue
        // "hello|" and answer "Hello" both lower to "hello|".
        if (LowerCp1251(r.second) + "|" == LowerCp1251(r.cue)) {
            Error(r.line + 1, "the answer repeats its cue");
        }
    }

    void CheckSquare(const MappedRecord& r) {
        const std::string_view cue = r.cue;
        // Any mark before the last character makes the cue more than one sentence: "Hi. There?"
        // has one at position 2.
        const bool inner = cue.size() > 1 &&
                           cue.substr(0, cue.size() - 1).find_first_of(".?!") != std::string::npos;
        if (!EndsWithMark(cue)) {
            Error(r.line,
                  "square cue " + Quote(cue) + " lacks its closing mark: it can never match");
        } else if (cue.size() < 2 || cue[0] == ' ' || inner) {
            Error(r.line, "square cue " + Quote(cue) +
                              " is not one sentence as the line is cut: it can never "
                              "match");
        }
        if (r.second == cue) {
            Error(r.line + 1, "the answer repeats its cue");
        }
    }

    // A question or ignored word must be one lower-case word to equal a word.
    void CheckWordList(const MappedRecord& r) {
        const std::string what = r.kind == RecordKind::Question ? "question" : "ignored";
        // Lowering changes the word only when it holds a capital.
        if (LowerCp1251(r.second) != r.second) {
            Error(r.line + 1, what + " word " + Quote(r.second) +
                                  " has a capital letter: it never equals a word");
        } else if (!std::all_of(r.second.begin(), r.second.end(), IsWordChar)) {
            Error(r.line + 1, what + " word " + Quote(r.second) +
                                  " holds a character that ends words: it never equals "
                                  "a word");
        }
    }

    void CheckThought(const MappedRecord& r) {
        // Only a thought starting with '#' warns; other thoughts raise nothing.
        if (!r.second.empty() && r.second[0] == '#') {
            Warn(r.line + 1, "command thought " + Quote(r.second) + ": it is run, not shown");
        }
    }

    const MindFileMap& map_;
    std::vector<LintIssue> issues_;
};

}  // namespace

// Positions count only added records, which match the array positions of map.mind because it
// started empty; out-of-range positions give 0.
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
    // The map keeps its own copy of the text, which the records view.
    RecordParser parser(map.mind.AdoptText(std::string(content)));
    MappedRecord r;
    while (parser.Next(&r)) {
        // The outcome is stored on the record before it is kept, so ComputeStats and the Linter
        // can read it later.
        r.outcome = AddRecord(map.mind, r, dupCheck);
        PairKind pair;
        ListKind list;
        // Records of other outcomes leave no line, keeping each lines array in step with its
        // kind's array.
        if (r.outcome == RecordOutcome::Added && PairKindOf(r.kind, &pair)) {
            map.pairLines[static_cast<int>(pair)].push_back(r.line);
        } else if (r.outcome == RecordOutcome::Added && ListKindOf(r.kind, &list)) {
            map.listLines[static_cast<int>(list)].push_back(r.line);
        }
        map.records.push_back(r);
    }
    map.lines = parser.lines();
    return map;
}

MindStats ComputeStats(const MindFileMap& map) {
    MindStats s;
    s.lines = map.lines;
    for (const MappedRecord& r : map.records) {
        // inFile is indexed by record kind, skipped records included, so each record counts there
        // once whatever its outcome.
        const int k = static_cast<int>(r.kind);
        ++s.inFile[k];
        if (r.outcome == RecordOutcome::Skipped) {
            ++s.skipped;
        } else if (r.outcome == RecordOutcome::Added) {
            ++s.loaded[k];
        } else {
            // Every outcome other than Skipped and Added is counted as a duplicate.
            ++s.duplicates;
        }
    }
    // Counts entries made for added plain pairs only, since duplicates are not added.
    s.indexEntries = static_cast<int>(map.mind.sentenceIndex().size());
    return s;
}

std::vector<LintIssue> LintMindContent(std::string_view content) {
    // Mapped with the duplicate check on, so the lists and pairs the Linter reads hold each
    // element once.
    const MindFileMap map = MapMindContent(content, true);
    Linter linter(map);
    for (const MappedRecord& r : map.records) {
        linter.Check(r);
    }
    return linter.Finish();
}

}  // namespace tn3
