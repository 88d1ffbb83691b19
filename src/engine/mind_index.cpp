// The search indexes of a Mind, built at the first search and kept in step.
#include "engine/mind_index.h"

#include <algorithm>
#include <charconv>

#include "engine/strategies.h"
#include "text/cp1251.h"
#include "text/matching.h"

namespace tn3 {

namespace {

using Words = std::vector<std::string_view>;

// The lower-cased text and its words, as SplitWords cuts them.
struct Cut {
    std::string lower;
    Words words;
    int kind = 1;
};

// The list at slot, growing the table of lists when needed.
std::vector<std::uint32_t>& ListAt(std::vector<std::vector<std::uint32_t>>& lists,
                                   std::size_t slot) {
    if (slot >= lists.size()) {
        lists.resize(slot + 1);  // the capacity still grows geometrically
    }
    return lists[slot];
}

MindIndex::Ids ListOr(const std::vector<std::vector<std::uint32_t>>& lists, std::size_t slot) {
    if (slot >= lists.size()) {
        return {};
    }
    return lists[slot];
}

// Appends pos unless the list already ends with it (a word twice in one text).
void Post(std::vector<std::uint32_t>& list, std::uint32_t pos) {
    if (list.empty() || list.back() != pos) {
        list.push_back(pos);
    }
}

// The distinct ids of words, interned, in first-seen order.
void DistinctIds(Vocabulary& vocabulary, const Words& words, std::vector<std::uint32_t>& ids) {
    ids.clear();
    for (std::string_view w : words) {
        const std::uint32_t id = vocabulary.Intern(w);
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
            ids.push_back(id);
        }
    }
}

// The hash of text as matching reads it.
std::uint64_t HashForMatching(std::string_view text, bool foldYo) {
    return foldYo ? PositionIndex::Hash(MatchForm(text, true)) : PositionIndex::Hash(text);
}

// The lower-cased (and, when the index folds, folded) text and its words and kind.
void CutText(const MindIndex& index, const Mind& mind, std::string_view text, Cut& cut) {
    cut.lower = LowerForMatching(text, index.foldYo());
    cut.words.clear();
    CutWords(cut.lower, cut.words);
    cut.kind = SentenceKind(cut.lower, cut.words, [&](std::string_view w) {
        return index.ListContains(mind, ListKind::Questions, w);
    });
}

}  // namespace

bool MindIndex::ListContains(const Mind& mind, ListKind kind, std::string_view word) const {
    if (!foldYo_) {
        return mind.ListContains(kind, word);
    }
    const Vocabulary& folded = kind == ListKind::Questions ? foldedQuestions_ : foldedIgnored_;
    return folded.Find(word) != Vocabulary::kNone;
}

int MindIndex::SplitWords(const Mind& mind, std::string_view text, StringList& words) const {
    Cut cut;
    CutText(*this, mind, text, cut);
    for (std::string_view w : cut.words) {
        words.emplace_back(w);
    }
    return cut.kind;
}

std::uint32_t Vocabulary::Find(std::string_view text) const {
    const int id =
        ids_.Find(PositionIndex::Hash(text), [&](std::uint32_t q) { return texts_[q] == text; });
    return id < 0 ? kNone : static_cast<std::uint32_t>(id);
}

std::uint32_t Vocabulary::Intern(std::string_view text) {
    const auto next = static_cast<std::uint32_t>(texts_.size());
    const int id = ids_.FindOrStore(PositionIndex::Hash(text), next,
                                    [&](std::uint32_t q) { return texts_[q] == text; });
    if (id >= 0) {
        return static_cast<std::uint32_t>(id);
    }
    texts_.emplace_back(text);
    return next;
}

void MindIndex::Chain::Add(const TextList& cues, std::uint32_t pos, bool foldYo) {
    if (next_.size() <= pos) {
        next_.resize(pos + 1, kEnd);
        tail_.resize(pos + 1, kEnd);
    }
    const std::string_view cue = cues[pos];
    const int first = head_.FindOrStore(HashForMatching(cue, foldYo), pos, [&](std::uint32_t q) {
        return SameForMatching(cues[q], cue, foldYo);
    });
    if (first < 0) {
        tail_[pos] = pos;
        return;
    }
    const auto f = static_cast<std::uint32_t>(first);
    next_[tail_[f]] = pos;
    tail_[f] = pos;
}

std::uint32_t MindIndex::Chain::First(const TextList& cues, std::string_view text,
                                      bool foldYo) const {
    const int first = head_.Find(HashForMatching(text, foldYo), [&](std::uint32_t q) {
        return SameForMatching(cues[q], text, foldYo);
    });
    return first < 0 ? kEnd : static_cast<std::uint32_t>(first);
}

MindIndex& MindIndex::Of(const Mind& mind, bool foldYo) {
    Mind::DerivedSlot& slot = mind.derived();
    auto* index = dynamic_cast<MindIndex*>(slot.ptr.get());
    if (index == nullptr) {
        slot.ptr = std::make_unique<MindIndex>();
        index = static_cast<MindIndex*>(slot.ptr.get());
    }
    index->Sync(mind, foldYo);
    return *index;
}

void MindIndex::Reset() {
    *this = MindIndex();
}

void MindIndex::Sync(const Mind& mind, bool foldYo) {
    // Shrinking arrays, new question words or another reading of ё change
    // what is indexed: start over.
    if (rewrites_ != mind.rewrites() || foldYo_ != foldYo ||
        questions_ != mind.questions().size() || ignored_ > mind.ignored().size() ||
        entries_ > mind.sentenceIndex().size() || cues_ > mind.cues().size() ||
        square_ > mind.squareCues().size() || round_ > mind.roundCues().size() ||
        bar_ > mind.barCues().size() || brace_ > mind.braceCues().size()) {
        Reset();
        rewrites_ = mind.rewrites();
        foldYo_ = foldYo;
        questions_ = mind.questions().size();
        if (foldYo_) {
            for (std::string_view q : mind.questions()) {
                foldedQuestions_.Intern(MatchForm(q, true));
            }
        }
    }
    for (; ignored_ < mind.ignored().size(); ++ignored_) {
        if (foldYo_) {
            foldedIgnored_.Intern(MatchForm(mind.ignored()[ignored_], true));
        }
    }
    for (; cues_ < mind.cues().size(); ++cues_) {
        plainChain_.Add(mind.cues(), static_cast<std::uint32_t>(cues_), foldYo_);
    }
    for (; square_ < mind.squareCues().size(); ++square_) {
        squareChain_.Add(mind.squareCues(), static_cast<std::uint32_t>(square_), foldYo_);
    }
    for (; entries_ < mind.sentenceIndex().size(); ++entries_) {
        AddEntry(mind, static_cast<std::uint32_t>(entries_));
    }
    for (; round_ < mind.roundCues().size(); ++round_) {
        AddRound(mind, static_cast<std::uint32_t>(round_));
    }
    for (; brace_ < mind.braceCues().size(); ++brace_) {
        AddBrace(mind, static_cast<std::uint32_t>(brace_));
    }
    for (; bar_ < mind.barCues().size(); ++bar_) {
        AddBar(mind, static_cast<std::uint32_t>(bar_));
    }
}

void MindIndex::AddEntry(const Mind& mind, std::uint32_t e) {
    thread_local Cut cut;
    CutText(*this, mind, mind.sentenceIndex()[e], cut);
    const std::size_t k = KindSlot(cut.kind);
    entriesOfKind_[k].push_back(e);
    entryKind_.push_back(static_cast<std::int8_t>(cut.kind));

    int pair = kNoWords;
    bool numbered = false;
    std::size_t posted = cut.words.size();
    if (!cut.words.empty()) {
        const std::string_view last = cut.words.back();
        pair = PairNumberOf(last);
        // The usual last word, the decimal text of the pair number, is found
        // through entryPair_ rather than a list of its own.
        char digits[16];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, pair);
        numbered = std::string_view(digits, static_cast<std::size_t>(end - digits)) == last;
        if (numbered) {
            posted = cut.words.size() - 1;
        }
    }
    if (!entryPair_.empty() && pair < entryPair_.back()) {
        pairsAscending_ = false;
    }
    entryPair_.push_back(pair);
    entryNumbered_.push_back(numbered);
    byPair_.clear();

    for (std::size_t i = 0; i < posted; ++i) {
        if (numbered && cut.words[i] == cut.words.back()) {
            continue;  // found as the number already
        }
        const std::uint32_t id = words_.Intern(cut.words[i]);
        Post(ListAt(entriesWith_, id * kKindSlots + k), e);
    }
}

void MindIndex::AddRound(const Mind& mind, std::uint32_t j) {
    thread_local Cut cut;
    thread_local std::vector<std::uint32_t> ids;
    CutText(*this, mind, mind.roundCues()[j], cut);
    DistinctIds(words_, cut.words, ids);
    roundWords_.insert(roundWords_.end(), ids.begin(), ids.end());
    roundWordStart_.push_back(static_cast<std::uint32_t>(roundWords_.size()));
    const std::size_t k = KindSlot(cut.kind);
    if (ids.empty()) {
        roundNoWords_[k].push_back(j);
        return;
    }
    // Posted under its rarest word in the sentence index, the likeliest to be
    // missing from a user's sentence, so few cues are checked in vain.
    auto weight = [&](std::uint32_t id) {
        std::size_t n = 0;
        for (std::size_t s = 0; s < kKindSlots; ++s) {
            n += ListOr(entriesWith_, id * kKindSlots + s).size();
        }
        return n + ListOr(roundWith_, id * kKindSlots + k).size();
    };
    std::uint32_t best = ids[0];
    std::size_t bestWeight = weight(best);
    for (std::size_t i = 1; i < ids.size(); ++i) {
        const std::size_t w = weight(ids[i]);
        if (w < bestWeight) {
            best = ids[i];
            bestWeight = w;
        }
    }
    ListAt(roundWith_, best * kKindSlots + k).push_back(j);
}

void MindIndex::AddBrace(const Mind& mind, std::uint32_t j) {
    thread_local Cut cut;
    thread_local std::vector<std::uint32_t> ids;
    CutText(*this, mind, mind.braceCues()[j], cut);
    DistinctIds(words_, cut.words, ids);
    for (std::uint32_t id : ids) {
        ListAt(braceWith_, id * kKindSlots + KindSlot(cut.kind)).push_back(j);
    }
}

void MindIndex::AddBar(const Mind& mind, std::uint32_t j) {
    thread_local Cut cut;
    thread_local std::vector<std::uint32_t> ids;
    CutText(*this, mind, mind.barCues()[j], cut);
    DistinctIds(stems_, cut.words, ids);
    barStems_.insert(barStems_.end(), ids.begin(), ids.end());
    barStemStart_.push_back(static_cast<std::uint32_t>(barStems_.size()));
    if (ids.empty()) {
        barNoStems_.push_back(j);
        return;
    }
    for (std::string_view w : cut.words) {
        const auto at = std::lower_bound(stemLengths_.begin(), stemLengths_.end(), w.size());
        if (at == stemLengths_.end() || *at != w.size()) {
            stemLengths_.insert(at, w.size());
        }
    }
    // Posted under its longest stem (the rarest inside a text), and of those
    // the one fewest cues are posted under.
    std::uint32_t best = Vocabulary::kNone;
    std::size_t bestLength = 0;
    for (std::string_view w : cut.words) {
        const std::uint32_t id = stems_.Find(w);
        if (best == Vocabulary::kNone || w.size() > bestLength ||
            (w.size() == bestLength && BarWith(id).size() < BarWith(best).size())) {
            best = id;
            bestLength = w.size();
        }
    }
    ListAt(barWith_, best).push_back(j);
}

MindIndex::Ids MindIndex::EntriesWith(std::uint32_t word, int kind) const {
    return ListOr(entriesWith_, word * kKindSlots + KindSlot(kind));
}

std::vector<std::uint32_t> MindIndex::EntriesNumbered(int number, int kind) const {
    std::vector<std::uint32_t> out;
    auto take = [&](std::uint32_t e) {
        if (entryNumbered_[e] && entryKind_[e] == kind) {
            out.push_back(e);
        }
    };
    if (pairsAscending_) {
        const auto range = std::equal_range(entryPair_.begin(), entryPair_.end(), number);
        for (auto it = range.first; it != range.second; ++it) {
            take(static_cast<std::uint32_t>(it - entryPair_.begin()));
        }
        return out;
    }
    if (byPair_.size() != entryPair_.size()) {
        byPair_.resize(entryPair_.size());
        for (std::uint32_t e = 0; e < byPair_.size(); ++e) {
            byPair_[e] = e;
        }
        std::stable_sort(byPair_.begin(), byPair_.end(), [&](std::uint32_t a, std::uint32_t b) {
            return entryPair_[a] < entryPair_[b];
        });
    }
    auto lo = std::partition_point(byPair_.begin(), byPair_.end(),
                                   [&](std::uint32_t e) { return entryPair_[e] < number; });
    for (; lo != byPair_.end() && entryPair_[*lo] == number; ++lo) {
        take(*lo);
    }
    return out;
}

MindIndex::Ids MindIndex::EntriesOfKind(int kind) const {
    return entriesOfKind_[KindSlot(kind)];
}

MindIndex::Ids MindIndex::RoundWith(std::uint32_t word, int kind) const {
    return ListOr(roundWith_, word * kKindSlots + KindSlot(kind));
}

MindIndex::Ids MindIndex::RoundWords(std::uint32_t cue) const {
    return Ids(roundWords_)
        .subspan(roundWordStart_[cue], roundWordStart_[cue + 1] - roundWordStart_[cue]);
}

MindIndex::Ids MindIndex::BraceWith(std::uint32_t word, int kind) const {
    return ListOr(braceWith_, word * kKindSlots + KindSlot(kind));
}

MindIndex::Ids MindIndex::BarWith(std::uint32_t stem) const {
    return ListOr(barWith_, stem);
}

MindIndex::Ids MindIndex::BarStems(std::uint32_t cue) const {
    return Ids(barStems_).subspan(barStemStart_[cue], barStemStart_[cue + 1] - barStemStart_[cue]);
}

}  // namespace tn3
