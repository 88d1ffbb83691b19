/*
 * Classifies the first line of each two-line record and builds records from the line cursor. It
 * also maps record kinds to pair or list kinds and applies a record to a Mind. RecordParser::Next
 * reads two lines and calls ClassifyRecord. PrepareRecord can run on another thread to cut
 * sentences and set the hash key. PrefetchRecord warms the cache for that key. AddRecord then
 * appends the record, using the stored key when keyed is set and hashing again otherwise.
 */
#include "mind/record_parser.h"

namespace tn3 {

namespace {

bool HasBrackets(std::string_view line, char open, char close) {
    // The leading blank is required, the opener is the second byte and the closer is the last. A
    // two-byte line " |" passes the bar form, because its opener is also its last byte.
    return line.size() >= 2 && line[0] == ' ' && line[1] == open && line.back() == close;
}

}  // namespace

bool IsTagLine(std::string_view line) {
    return line == kTagInitial || line == kTagEscape || line == kTagThought ||
           line == kTagIgnored || line == kTagQuestion;
}

bool IsBracketLine(std::string_view line) {
    return HasBrackets(line, '(', ')') || HasBrackets(line, '|', '|') ||
           HasBrackets(line, '{', '}') || HasBrackets(line, '[', ']');
}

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

// *pair is written only when the result is true. Otherwise the caller's variable keeps whatever it
// held.
bool PairKindOf(RecordKind kind, PairKind* pair) {
    switch (kind) {
        case RecordKind::Plain:
            *pair = PairKind::Plain;
            return true;
        case RecordKind::Round:
            *pair = PairKind::Round;
            return true;
        case RecordKind::Bar:
            *pair = PairKind::Bar;
            return true;
        case RecordKind::Brace:
            *pair = PairKind::Brace;
            return true;
        case RecordKind::Square:
            *pair = PairKind::Square;
            return true;
        default:
            return false;
    }
}

bool ListKindOf(RecordKind kind, ListKind* list) {
    switch (kind) {
        case RecordKind::Question:
            *list = ListKind::Questions;
            return true;
        case RecordKind::Ignored:
            *list = ListKind::Ignored;
            return true;
        case RecordKind::Escape:
            *list = ListKind::Escapes;
            return true;
        case RecordKind::Initial:
            *list = ListKind::Initials;
            return true;
        case RecordKind::Thought:
            *list = ListKind::Thoughts;
            return true;
        default:
            return false;
    }
}

void ClassifyRecord(MindRecord* r) {
    const std::string_view first = r->first;
    struct Tag {
        std::string_view text;
        RecordKind kind;
    };
    static constexpr Tag kTags[] = {{kTagInitial, RecordKind::Initial},
                                    {kTagEscape, RecordKind::Escape},
                                    {kTagThought, RecordKind::Thought},
                                    {kTagIgnored, RecordKind::Ignored},
                                    {kTagQuestion, RecordKind::Question}};
    // Every tag begins with " <", so most lines are past the tags in two bytes.
    if (first.size() >= 2 && first[0] == ' ' && first[1] == '<') {
        for (const Tag& t : kTags) {
            if (first == t.text) {
                // A tagged record's element is its second line; the tag line itself is not stored.
                r->kind = t.kind;
                r->cue = r->second;
                return;
            }
        }
    }
    if (HasBrackets(first, '(', ')')) {
        r->kind = RecordKind::Round;
        // Cuts the blank and opener at the front and the closer at the end. For example, " (abc)"
        // has size 6, and substr(2, 3) gives "abc".
        r->cue = first.substr(2, first.size() - 3);
    } else if (HasBrackets(first, '|', '|')) {
        // The closing bar stays with the cue: it ends the last stem of the list.
        r->kind = RecordKind::Bar;
        // For example, " |a|b|" gives the cue "a|b|".
        r->cue = first.substr(2);
    } else if (HasBrackets(first, '{', '}')) {
        r->kind = RecordKind::Brace;
        r->cue = first.substr(2, first.size() - 3);
    } else if (HasBrackets(first, '[', ']')) {
        r->kind = RecordKind::Square;
        r->cue = first.substr(2, first.size() - 3);
    } else {
        r->kind = RecordKind::Plain;
        // A plain cue is the whole first line, leading blank included.
        r->cue = first;
    }
}

bool RecordParser::Next(MindRecord* record) {
    MindRecord r;
    if (!cursor_.Next(&r.first)) {
        return false;
    }
    r.line = cursor_.count();
    // A last line without a partner pairs with an empty one.
    r.partnerless = !cursor_.Next(&r.second);
    // If either line is empty, the record stays Skipped with an empty cue, and AddRecord then adds
    // nothing.
    if (!r.first.empty() && !r.second.empty()) {
        ClassifyRecord(&r);
    }
    *record = r;
    return true;
}

RecordOutcome AddRecord(Mind& mind, const MindRecord& record, bool dupCheck) {
    PairKind pair;
    ListKind list;
    if (PairKindOf(record.kind, &pair)) {
        // Read before the append, so it is the number of answers just before this pair is added.
        const int pairNumber = static_cast<int>(mind.answers().size());
        if (dupCheck) {
            const std::uint64_t key =
                record.keyed ? record.key : Mind::PairKey(record.cue, record.second);
            if (!mind.AppendPairIfNew(pair, record.cue, record.second, key)) {
                // A refused plain pair gets no sentence-index entries either.
                return RecordOutcome::Duplicate;
            }
        } else {
            mind.AppendPair(pair, record.cue, record.second);
        }
        if (pair == PairKind::Plain) {
            // The cue as the Mind keeps it, so a cue it had to copy is not copied twice.
            mind.AddIndexEntries(mind.cues().back(), pairNumber, record.sentences);
        }
        return RecordOutcome::Added;
    }
    if (ListKindOf(record.kind, &list)) {
        if (dupCheck) {
            const std::uint64_t key = record.keyed ? record.key : Mind::ElementKey(record.cue);
            return mind.AppendToListIfNew(list, record.cue, key) ? RecordOutcome::Added
                                                                 : RecordOutcome::Duplicate;
        }
        mind.AppendToList(list, record.cue);
        return RecordOutcome::Added;
    }
    // Skipped records change nothing in the Mind.
    return RecordOutcome::Skipped;
}

void PrepareRecord(MindRecord* record, bool withKey) {
    if (record->kind == RecordKind::Plain) {
        // Sentences are cut even without withKey, because AddRecord indexes every added plain pair
        // whether or not the duplicate check runs.
        record->sentences = Mind::CutSentences(record->cue);
    }
    if (!withKey) {
        return;
    }
    PairKind pair;
    ListKind list;
    if (PairKindOf(record->kind, &pair)) {
        record->key = Mind::PairKey(record->cue, record->second);
    } else if (ListKindOf(record->kind, &list)) {
        record->key = Mind::ElementKey(record->cue);
    }
    // keyed is set even for a Skipped record, whose key stays 0. AddRecord and PrefetchRecord read
    // the key only for pair and list kinds.
    record->keyed = true;
}

void PrefetchRecord(const Mind& mind, const MindRecord& record) {
    PairKind pair;
    ListKind list;
    // An unkeyed record has no precomputed key to prefetch with, so nothing is fetched.
    if (!record.keyed) {
        return;
    }
    if (PairKindOf(record.kind, &pair)) {
        mind.PrefetchPair(pair, record.key);
    } else if (ListKindOf(record.kind, &list)) {
        mind.PrefetchListElement(list, record.key);
    }
}

}  // namespace tn3
