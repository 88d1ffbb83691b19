// RecordParser: the one reader of the mind-file format, and AddRecord, the one
// rule by which a record enters a Mind.
//
// The parser walks content two lines at a time from the first line (lines 1-2,
// 3-4, ...; nothing realigns the pairing) and yields every record with the
// number of its first line, its kind and the cue as stored. A record in which
// either line is empty, or whose first line is the last line of the content,
// is of kind Skipped. Otherwise the first line decides the kind, the first
// test that holds: the five tags (whole line, byte for byte), then the round,
// bar, brace and square forms (" (" at the very start and ")" at the end, and
// so on), else a plain pair. The second line is never interpreted.
//
// AddRecord puts a parsed record into a Mind as loading does (with or without
// the duplicate check) and says what became of it. Loading, the authoring
// tool's map and lint all go through these two, so they agree on every record.
#pragma once

#include <cstdint>
#include <string_view>

#include "mind/mind.h"
#include "text/lines.h"

namespace tn3 {

// The five tags, byte for byte (leading blank included).
inline constexpr const char* kTagInitial = " <INITIAL>";
inline constexpr const char* kTagEscape = " <ESCAPE>";
inline constexpr const char* kTagThought = " <THOUGHT>";
inline constexpr const char* kTagIgnored = " <IGNORED>";
inline constexpr const char* kTagQuestion = " <QUESTION>";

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

// The pair kind (Plain .. Square) or list kind (Question .. Thought) of a
// record kind; false for the other family and for Skipped.
bool PairKindOf(RecordKind kind, PairKind* pair);
bool ListKindOf(RecordKind kind, ListKind* list);

// One record, as views into the parsed content.
struct MindRecord {
    int line = 0;  // 1-based number of the record's first line
    RecordKind kind = RecordKind::Skipped;
    std::string_view first;    // line 1 as in the file
    std::string_view second;   // line 2 as in the file (empty when missing)
    std::string_view cue;      // the cue as stored (bracket forms cut), or the tagged element
    bool partnerless = false;  // line 1 is the last line: there is no line 2
    bool keyed = false;        // key is set (by PrepareRecord)
    std::uint64_t key = 0;     // the duplicate check's hash key of the pair or element
    CueSentences sentences;    // of a plain cue, when cut by PrepareRecord
};

class RecordParser {
  public:
    // The content must outlive the records the parser yields.
    explicit RecordParser(std::string_view content) : cursor_(content) {}

    // Sets *record to the next record and returns true; false at the end.
    bool Next(MindRecord* record);

    // Lines read so far; after the last record, the lines of the content.
    int lines() const { return cursor_.count(); }

  private:
    LineCursor cursor_;
};

// True when the line is one of the five tags, byte for byte.
bool IsTagLine(std::string_view line);
// True when the line has one of the four bracket forms: opener at the very
// start, its closer at the end.
bool IsBracketLine(std::string_view line);

// Classifies a record of two non-empty lines: sets its kind and cue.
void ClassifyRecord(MindRecord* record);

enum class RecordOutcome {
    Skipped,    // the record has an empty line: nothing is added
    Added,      // appended to its arrays (a plain pair with its index entries)
    Duplicate,  // refused by the duplicate check
};

// Adds the record to the Mind by the loading rules; the element goes at the end
// of the array of its kind. With dupCheck a tagged element or a pair already
// present is refused. An added plain pair gets sentence-index entries numbered
// by its position in the answers.
RecordOutcome AddRecord(Mind& mind, const MindRecord& record, bool dupCheck);

// Does beforehand the work of AddRecord that reads only the record's bytes,
// so that it may run on another thread than the Mind's: cuts a plain cue's
// sentences and, withKey, sets the key (Mind::PairKey or Mind::ElementKey of
// what the duplicate check compares), so that the check need not hash again.
void PrepareRecord(MindRecord* record, bool withKey);

// Starts fetching what the duplicate check of the keyed record will read (see
// Mind::PrefetchPair); changes nothing.
void PrefetchRecord(const Mind& mind, const MindRecord& record);

}  // namespace tn3
