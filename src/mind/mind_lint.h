// Checks of a mind file for the authors of knowledge bases.
//
// MapMindContent reads file content exactly as LoadMind does (same pairing of
// lines, same classification, same duplicate check) and also remembers, for
// every element of every array, the file line of the record that put it there.
// LintMindContent reports records that can never match or always match, with
// the line number of the record's first line. Messages are Windows-1251 text
// (English words, quoted file text as it stands in the file).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "mind/mind.h"

namespace tn3 {

enum class RecordKind {
    Skipped,  // a line of the record is empty (or the last line has no partner)
    Plain,
    Round,
    Bar,
    Brace,
    Square,
    Question,
    Ignored,
    Escape,
    Initial,
    Thought,
};

// Short English name of a record kind ("plain", "round", ... "thought").
const char* RecordKindName(RecordKind kind);

struct MindRecord {
    int line = 0;  // 1-based line of the record's first line
    RecordKind kind = RecordKind::Skipped;
    std::string first;   // line 1 as in the file
    std::string second;  // line 2 as in the file (empty when missing)
    std::string cue;     // the cue as stored (bracket forms cut), or the tagged element
    bool added = false;  // false: skipped, or refused by the duplicate check
};

struct MindFileMap {
    Mind mind;                        // what LoadMind builds from the content
    std::vector<MindRecord> records;  // every record of the content, in order
    std::vector<std::string> lines;   // the lines of the content
    // File line of the record behind each element: [PairKind][position], [ListKind][position].
    std::array<std::vector<int>, 5> pairLines;
    std::array<std::vector<int>, 5> listLines;

    // 0 when the position is out of range.
    int LineOf(PairKind kind, int position) const;
    int LineOf(ListKind kind, int position) const;
};

MindFileMap MapMindContent(std::string_view content, bool dupCheck);

struct MindStats {
    std::array<int, 11> loaded{};  // by RecordKind (Skipped unused): elements loaded
    std::array<int, 11> inFile{};  // by RecordKind: records in the file
    int skipped = 0;               // records with an empty line
    int duplicates = 0;            // records refused by the duplicate check
    int indexEntries = 0;          // sentence-index entries of the plain cues
    int lines = 0;                 // lines of the file
};

MindStats ComputeStats(const MindFileMap& map);

struct LintIssue {
    int line = 0;
    bool error = true;  // false: a warning
    std::string message;
};

// Checks the content (read with the duplicate check on). Issues come in line order.
std::vector<LintIssue> LintMindContent(std::string_view content);

}  // namespace tn3
