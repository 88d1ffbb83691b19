// Checks of a mind file for the authors of knowledge bases.
//
// MapMindContent reads file content with the loader's own parser and rule
// (RecordParser and AddRecord: same pairing of lines, same classification,
// same duplicate check) and keeps every record with its outcome and, for every
// element of every array, the file line of the record that put it there.
// LintMindContent reports, from that map, records that can never match or
// always match, with the line number of the line at fault. Messages are
// Windows-1251 text (English words, quoted file text as it stands in the file).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "mind/mind.h"
#include "mind/record_parser.h"

namespace tn3 {

// A record of the content and what loading made of it.
struct MappedRecord : MindRecord {
    RecordOutcome outcome = RecordOutcome::Skipped;
};

struct MindFileMap {
    MindFileMap() = default;
    MindFileMap(MindFileMap&&) = default;
    MindFileMap& operator=(MindFileMap&&) = default;
    // Not copyable: the records are views of the text that `mind` keeps.
    MindFileMap(const MindFileMap&) = delete;
    MindFileMap& operator=(const MindFileMap&) = delete;

    Mind mind;                          // what LoadMind builds from the content
    std::vector<MappedRecord> records;  // every record of the content, in order
    int lines = 0;                      // the number of lines of the content
    // File line of the record behind each element: [PairKind][position], [ListKind][position].
    std::array<std::vector<int>, 5> pairLines;
    std::array<std::vector<int>, 5> listLines;

    // 0 when the position is out of range.
    int LineOf(PairKind kind, int position) const;
    int LineOf(ListKind kind, int position) const;
};

// Parses and loads the content record by record, as LoadMind does, noting
// each record's outcome and the file line behind every element.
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
