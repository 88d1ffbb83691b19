// The search indexes of a Mind, each part built at the first search that
// needs it and kept in step.
#include "engine/mind_index.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/strategies.h"
#include "text/cp1251.h"
#include "text/matching.h"

namespace tn3 {

namespace {

using Words = std::vector<std::string_view>;

// Each byte as LowerForMatching reads it ([0] as it is, [1] with ё as е),
// and whether that is a word byte.
struct ByteClass {
    char lower;
    bool word;
};
const std::array<std::array<ByteClass, 256>, 2>& ByteClasses() {
    static const std::array<std::array<ByteClass, 256>, 2> table = [] {
        std::array<std::array<ByteClass, 256>, 2> t{};
        for (int b = 0; b < 256; ++b) {
            const char lower = LowerCp1251(static_cast<char>(b));
            const char folded = FoldYo(lower, true);
            t[0][static_cast<std::size_t>(b)] = {lower, IsWordChar(lower)};
            t[1][static_cast<std::size_t>(b)] = {folded, IsWordChar(folded)};
        }
        return t;
    }();
    return table;
}

// The hash of MatchForm(text, foldYo), folding into a copy only when text
// holds a letter that folds.
std::uint64_t HashForMatching(std::string_view text, bool foldYo) {
    if (foldYo && text.find_first_of("\xB8\xA8") != std::string_view::npos) {
        thread_local std::string folded;
        folded.assign(text);
        for (char& c : folded) {
            c = FoldYo(c, true);
        }
        return PositionIndex::Hash(folded);
    }
    return PositionIndex::Hash(text);
}

std::uint32_t TagOf(std::uint64_t hash) {
    return static_cast<std::uint32_t>(hash >> 32);
}

// A text lower-cased (and, when the index folds, folded) with its words, the
// Vocabulary hash of each, and its kind: what LowerForMatching, CutWords and
// SentenceKind give, in one pass over the bytes.
struct Cut {
    std::string lower;
    Words words;
    std::vector<std::uint64_t> hashes;
    int kind = 1;

    void CutText(std::string_view text, bool foldYo, const Vocabulary& questions) {
        const std::string_view pieces[] = {text};
        CutPieces(pieces, foldYo, questions);
    }

    // The text MakeIndexEntry makes of entry e, cut.
    void CutEntry(const IndexEntryList& entries, std::size_t e, bool foldYo,
                  const Vocabulary& questions) {
        const std::string_view sentence = entries.Sentence(e);
        char digits[16];
        const auto [last, ec] =
            std::to_chars(digits, digits + sizeof digits, entries.PairNumber(e));
        const std::string_view number(digits, static_cast<std::size_t>(last - digits));
        const std::size_t body = sentence.empty() ? 0 : sentence.size() - 1;
        const std::string_view pieces[] = {sentence.substr(0, body), " ", number,
                                           sentence.substr(body)};
        CutPieces(pieces, foldYo, questions);
    }

  private:
    // Lowers the pieces, one after another, into lower and cuts the words as
    // CutWords does: only a separator closes a word, a lone "-" or "'" is no
    // word, and a word still open at the end is dropped.
    void CutPieces(std::span<const std::string_view> pieces, bool foldYo,
                   const Vocabulary& questions) {
        std::size_t size = 0;
        for (std::string_view piece : pieces) {
            size += piece.size();
        }
        lower.resize(size);
        words.clear();
        const std::array<ByteClass, 256>& classes = ByteClasses()[foldYo ? 1 : 0];
        char* out = lower.data();
        std::size_t at = 0;
        std::size_t start = 0;  // where the current word began
        for (std::string_view piece : pieces) {
            for (const char c : piece) {
                const ByteClass b = classes[static_cast<unsigned char>(c)];
                out[at] = b.lower;
                if (!b.word) {
                    const std::size_t length = at - start;
                    if (length > 1 || (length == 1 && out[start] != '-' && out[start] != '\'')) {
                        words.emplace_back(out + start, length);
                    }
                    start = at + 1;
                }
                ++at;
            }
        }
        hashes.resize(words.size());
        for (std::size_t i = 0; i < words.size(); ++i) {
            hashes[i] = Vocabulary::Hash(words[i]);
        }
        // SentenceKind asks about the words in order: their hashes are at hand.
        std::size_t next = 0;
        kind = SentenceKind(lower, words, [&](std::string_view w) {
            const bool inOrder = next < words.size() && words[next].data() == w.data() &&
                                 words[next].size() == w.size();
            const std::uint64_t hash = inOrder ? hashes[next] : Vocabulary::Hash(w);
            next = inOrder ? next + 1 : words.size();
            return questions.Find(w, hash) != Vocabulary::kNone;
        });
    }
};

// The distinct ids of a cut's words, interned, in first-seen order.
void DistinctIds(Vocabulary& vocabulary, const Cut& cut, std::vector<std::uint32_t>& ids) {
    ids.clear();
    for (std::size_t i = 0; i < cut.words.size(); ++i) {
        const std::uint32_t id = vocabulary.Intern(cut.words[i], cut.hashes[i]);
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
            ids.push_back(id);
        }
    }
}

// The pair number an entry's words give (its last word as atoi reads it, or
// kNoWords), and whether that word is the number's canonical decimal text.
int PairOf(const Words& words, bool& numbered) {
    numbered = false;
    if (words.empty()) {
        return MindIndex::kNoWords;
    }
    const std::string_view last = words.back();
    const int pair = PairNumberOf(last);
    char digits[16];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, pair);
    numbered = std::string_view(digits, static_cast<std::size_t>(end - digits)) == last;
    return pair;
}

// DistinctIds of a cue, also appended to the flat lists of every cue's ids.
void AppendCueWords(Vocabulary& vocabulary, const Cut& cut, std::vector<std::uint32_t>& ids,
                    std::vector<std::uint32_t>& all, std::vector<std::uint32_t>& starts) {
    DistinctIds(vocabulary, cut, ids);
    all.insert(all.end(), ids.begin(), ids.end());
    starts.push_back(static_cast<std::uint32_t>(all.size()));
}

// The first of ids (not empty) with the least weight.
template <class Weight>
std::uint32_t Lightest(const std::vector<std::uint32_t>& ids, Weight weight) {
    std::uint32_t best = ids[0];
    std::size_t bestWeight = weight(best);
    for (std::size_t i = 1; i < ids.size(); ++i) {
        const std::size_t w = weight(ids[i]);
        if (w < bestWeight) {
            best = ids[i];
            bestWeight = w;
        }
    }
    return best;
}

// Calls post(i) for the words i of an entry's cut that it is posted under.
// The usual last word, the decimal text of the pair number, is found through
// EntryPair rather than a list of its own, and so is any word equal to it.
template <class Post>
void ForPostedWords(const Cut& cut, bool numbered, Post post) {
    const std::size_t posted = numbered ? cut.words.size() - 1 : cut.words.size();
    for (std::size_t i = 0; i < posted; ++i) {
        if (!numbered || cut.words[i] != cut.words.back()) {
            post(i);
        }
    }
}

// Runs main here and other beside it on a second thread when two is set
// (and a thread can be had), otherwise other and then main; an exception of
// either comes out here once both are done.
template <class Main, class Other>
void SideBySide(bool two, Main main, Other other) {
    std::exception_ptr failed;
    std::thread worker;
    if (two) {
        try {
            worker = std::thread([&] {
                try {
                    other();
                } catch (...) {
                    failed = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            // No thread to be had: all on this one.
        }
    }
    if (!worker.joinable()) {
        other();
        main();
        return;
    }
    try {
        main();
    } catch (...) {
        worker.join();
        throw;
    }
    worker.join();
    if (failed) {
        std::rethrow_exception(failed);
    }
}

// Whether a whole build of n elements runs on two threads.
bool TwoThreadsFor(std::size_t n) {
    return n >= MindIndex::kTwoThreadsFrom && std::thread::hardware_concurrency() > 1;
}

std::uint64_t WordKey(std::uint32_t word, std::size_t slot) {
    return static_cast<std::uint64_t>(word) * kKindSlots + slot;
}

}  // namespace

// -------------------------------------------------------------- PostingLists

void PostingLists::Build(std::vector<Post>& posts) {
    std::sort(posts.begin(), posts.end(), [](const Post& a, const Post& b) {
        return a.key != b.key ? a.key < b.key : a.pos < b.pos;
    });
    keys_.clear();
    starts_.clear();
    positions_.clear();
    grown_.clear();
    positions_.reserve(posts.size());
    for (const Post& p : posts) {
        if (keys_.empty() || keys_.back() != p.key) {
            keys_.push_back(p.key);
            starts_.push_back(static_cast<std::uint32_t>(positions_.size()));
        } else if (positions_.back() == p.pos) {
            continue;
        }
        positions_.push_back(p.pos);
    }
    starts_.push_back(static_cast<std::uint32_t>(positions_.size()));
    keys_.shrink_to_fit();
    starts_.shrink_to_fit();
    positions_.shrink_to_fit();
}

PostingLists::Ids PostingLists::Get(std::uint64_t key) const {
    if (!grown_.empty()) {
        const auto it = grown_.find(key);
        if (it != grown_.end()) {
            return it->second;
        }
    }
    const auto at = std::lower_bound(keys_.begin(), keys_.end(), key);
    if (at == keys_.end() || *at != key) {
        return {};
    }
    const auto i = static_cast<std::size_t>(at - keys_.begin());
    return Ids(positions_).subspan(starts_[i], starts_[i + 1] - starts_[i]);
}

void PostingLists::Append(std::uint64_t key, std::uint32_t pos) {
    auto it = grown_.find(key);
    if (it == grown_.end()) {
        const Ids built = Get(key);
        it = grown_.emplace(key, std::vector<std::uint32_t>(built.begin(), built.end())).first;
    }
    std::vector<std::uint32_t>& list = it->second;
    if (list.empty() || list.back() != pos) {
        list.push_back(pos);
    }
}

// --------------------------------------------------------------------- Chain

void MindIndex::Chain::Build(const TextList& cues, std::size_t count, bool foldYo, bool two) {
    // Each position under the top half of its text's hash, ascending: the
    // keys are distinct (the position is in them), so two halves sorted
    // side by side and merged give the order one sort would.
    std::vector<std::uint64_t> keys(count);
    auto sortKeys = [&](std::size_t from, std::size_t to) {
        for (std::size_t p = from; p < to; ++p) {
            keys[p] = (HashForMatching(cues[p], foldYo) & 0xFFFFFFFF00000000ULL) | p;
        }
        std::sort(keys.begin() + static_cast<std::ptrdiff_t>(from),
                  keys.begin() + static_cast<std::ptrdiff_t>(to));
    };
    const std::size_t half = two ? count / 2 : count;
    SideBySide(
        two, [&] { sortKeys(0, half); }, [&] { sortKeys(half, count); });
    order_.resize(count);
    std::size_t a = 0, b = half;
    for (std::size_t i = 0; i < count; ++i) {
        const bool fromFirst = b == count || (a < half && keys[a] < keys[b]);
        order_[i] = static_cast<std::uint32_t>(fromFirst ? keys[a++] : keys[b++]);
    }
    order_.shrink_to_fit();
    built_ = static_cast<std::uint32_t>(count);
    head_.Clear();
    next_.clear();
    tail_.clear();
}

void MindIndex::Chain::Add(const TextList& cues, std::uint32_t pos, bool foldYo) {
    const std::size_t i = pos - built_;
    if (next_.size() <= i) {
        next_.resize(i + 1, kEnd);
        tail_.resize(i + 1, kEnd);
    }
    const std::string_view cue = cues[pos];
    const int first = head_.FindOrStore(HashForMatching(cue, foldYo), pos, [&](std::uint32_t q) {
        return SameForMatching(cues[q], cue, foldYo);
    });
    if (first < 0) {
        tail_[i] = pos;
        return;
    }
    const std::size_t f = static_cast<std::uint32_t>(first) - built_;
    next_[tail_[f] - built_] = pos;
    tail_[f] = pos;
}

MindIndex::Chain::Walk MindIndex::Chain::Equal(const TextList& cues, std::string_view text,
                                               bool foldYo) const {
    Walk w;
    w.chain_ = this;
    w.cues_ = &cues;
    w.text_ = text;
    w.foldYo_ = foldYo;
    const std::uint64_t hash = HashForMatching(text, foldYo);
    const std::uint32_t tag = TagOf(hash);
    auto tagAt = [&](std::uint32_t p) { return TagOf(HashForMatching(cues[p], foldYo)); };
    const auto lo = std::partition_point(order_.begin(), order_.end(),
                                         [&](std::uint32_t p) { return tagAt(p) < tag; });
    const auto hi =
        std::partition_point(lo, order_.end(), [&](std::uint32_t p) { return tagAt(p) == tag; });
    w.at_ = static_cast<std::size_t>(lo - order_.begin());
    w.end_ = static_cast<std::size_t>(hi - order_.begin());
    const int first =
        head_.Find(hash, [&](std::uint32_t q) { return SameForMatching(cues[q], text, foldYo); });
    w.grown_ = first < 0 ? kEnd : static_cast<std::uint32_t>(first);
    return w;
}

bool MindIndex::Chain::Walk::Next(std::uint32_t& pos) {
    while (at_ < end_) {
        const std::uint32_t p = chain_->order_[at_++];
        if (SameForMatching((*cues_)[p], text_, foldYo_)) {
            pos = p;
            return true;
        }
    }
    if (grown_ == kEnd) {
        return false;
    }
    pos = grown_;
    grown_ = chain_->next_[grown_ - chain_->built_];
    return true;
}

// ----------------------------------------------------------------- MindIndex

bool MindIndex::ListContains(const Mind& /*mind*/, ListKind kind, std::string_view word) const {
    const Vocabulary& list = kind == ListKind::Questions ? questionWords_ : ignoredWords_;
    return list.Find(word) != Vocabulary::kNone;
}

int MindIndex::SplitWords(const Mind& /*mind*/, std::string_view text, StringList& words) const {
    Cut cut;
    cut.CutText(text, foldYo_, questionWords_);
    for (std::string_view w : cut.words) {
        words.emplace_back(w);
    }
    return cut.kind;
}

MindIndex& MindIndex::Of(const Mind& mind, bool foldYo, unsigned parts) {
    Mind::DerivedSlot& slot = mind.derived();
    auto* index = dynamic_cast<MindIndex*>(slot.ptr.get());
    if (index == nullptr) {
        slot.ptr = std::make_unique<MindIndex>();
        index = static_cast<MindIndex*>(slot.ptr.get());
    }
    index->Sync(mind, foldYo, parts);
    return *index;
}

void MindIndex::Sync(const Mind& mind, bool foldYo, unsigned parts) {
    // Shrinking arrays, new question words or another reading of ё change
    // what is indexed: start over, building each part again when asked.
    const bool changed = rewrites_ != mind.rewrites() || foldYo_ != foldYo ||
                         questions_ != mind.questions().size() ||
                         ignored_ > mind.ignored().size() ||
                         entries_ > mind.sentenceIndex().size() || cues_ > mind.cues().size() ||
                         square_ > mind.squareCues().size() || round_ > mind.roundCues().size() ||
                         bar_ > mind.barCues().size() || brace_ > mind.braceCues().size();
    if (changed) {
        *this = MindIndex();
        rewrites_ = mind.rewrites();
        foldYo_ = foldYo;
        questions_ = mind.questions().size();
        std::string folded;
        for (std::string_view q : mind.questions()) {
            folded.assign(q);
            for (char& c : folded) {
                c = FoldYo(c, foldYo_);
            }
            questionWords_.Intern(folded);
        }
    }
    for (std::string folded; ignored_ < mind.ignored().size(); ++ignored_) {
        folded.assign(mind.ignored()[ignored_]);
        for (char& c : folded) {
            c = FoldYo(c, foldYo_);
        }
        ignoredWords_.Intern(folded);
    }
    // A part not built yet is built whole; so is one that many appends have
    // outgrown, which a whole build lays out more tightly and quicker than
    // one by one. Otherwise the appends are added.
    auto wholeBuild = [&](Part part, std::size_t total, std::size_t indexed, std::size_t last) {
        return (built_ & part) == 0 || total - indexed > std::max(kAppendsBeforeRebuild, last);
    };
    if ((parts & kChains) != 0) {
        if (wholeBuild(kChains, mind.cues().size() + mind.squareCues().size(), cues_ + square_,
                       chainsBuilt_)) {
            BuildChains(mind);
        }
        for (; cues_ < mind.cues().size(); ++cues_) {
            plainChain_.Add(mind.cues(), static_cast<std::uint32_t>(cues_), foldYo_);
        }
        for (; square_ < mind.squareCues().size(); ++square_) {
            squareChain_.Add(mind.squareCues(), static_cast<std::uint32_t>(square_), foldYo_);
        }
    }
    if ((parts & kWords) != 0) {
        if (wholeBuild(
                kWords,
                mind.sentenceIndex().size() + mind.roundCues().size() + mind.braceCues().size(),
                entries_ + round_ + brace_, wordsBuilt_)) {
            BuildWords(mind);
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
    }
    if ((parts & kBar) != 0) {
        if (wholeBuild(kBar, mind.barCues().size(), bar_, barBuilt_)) {
            BuildBar(mind);
        }
        for (; bar_ < mind.barCues().size(); ++bar_) {
            AddBar(mind, static_cast<std::uint32_t>(bar_));
        }
    }
}

void MindIndex::BuildChains(const Mind& mind) {
    cues_ = mind.cues().size();
    square_ = mind.squareCues().size();
    chainsBuilt_ = cues_ + square_;
    const bool two = TwoThreadsFor(chainsBuilt_);
    plainChain_.Build(mind.cues(), cues_, foldYo_, two);
    squareChain_.Build(mind.squareCues(), square_, foldYo_, two);
    built_ |= kChains;
}

namespace {

// Word ids written one after another in few bytes each (seven bits a byte,
// the top bit set on all but the last), in large blocks that the last reader
// frees as it passes them. Ids are given in the order words are first met, so
// the common words have small ones and most ids take a byte or two.
class IdStream {
  public:
    void Put(std::uint32_t id) {
        std::uint8_t* out = next_;
        if (static_cast<std::size_t>(end_ - out) < kLongest) {
            blocks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(kBlock));
            out = blocks_.back().get();
            end_ = out + kBlock;
        }
        for (; id >= 0x80; id >>= 7) {
            *out++ = static_cast<std::uint8_t>(id | 0x80);
        }
        *out++ = static_cast<std::uint8_t>(id);
        next_ = out;
    }

    // Reads the ids back in order; with freeing set, a block is freed when
    // left (and the stream is read no more).
    class Reader {
      public:
        Reader(IdStream& stream, bool freeing) : stream_(stream), freeing_(freeing) {}
        std::uint32_t Next() {
            const std::uint8_t* in = next_;
            if (static_cast<std::size_t>(end_ - in) < kLongest) {  // where Put took a new block
                if (freeing_ && block_ > 0) {
                    stream_.blocks_[block_ - 1].reset();
                }
                in = stream_.blocks_[block_++].get();
                end_ = in + kBlock;
            }
            std::uint32_t id = 0;
            for (int shift = 0;; shift += 7) {
                const std::uint8_t b = *in++;
                id |= static_cast<std::uint32_t>(b & 0x7F) << shift;
                if (b < 0x80) {
                    next_ = in;
                    return id;
                }
            }
        }

      private:
        IdStream& stream_;
        bool freeing_;
        std::size_t block_ = 0;  // the block after the one read
        const std::uint8_t* next_ = nullptr;
        const std::uint8_t* end_ = nullptr;
    };

  private:
    static constexpr std::size_t kBlock = std::size_t{1} << 16;
    static constexpr std::size_t kLongest = 5;  // bytes of the largest id
    std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
    std::uint8_t* next_ = nullptr;  // where the next id goes
    std::uint8_t* end_ = nullptr;   // the end of the last block
};

}  // namespace

// What cutting a run of entries gives: the ids of the words each entry is
// posted under, entry by entry, and how many entries of the run each word has.
struct MindIndex::EntryRun {
    std::size_t from = 0, to = 0;
    IdStream ids;
    // How many ids entry from + i has: idCount[i], or when that is kMany the
    // next of manyIds (entry, count), which holds such entries in order.
    static constexpr std::uint8_t kMany = 255;
    std::vector<std::uint8_t> idCount;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> manyIds;
    std::vector<std::uint32_t> count;  // by word id
    // The run's word ids as ids of words_, when the run had words of its own.
    std::vector<std::uint32_t> joined;
    std::vector<std::pair<std::uint32_t, int>> otherPairs;
    bool pairsAscending = true;
    int firstPair = kNoWords, lastPair = kNoWords;
};

void MindIndex::BuildWords(const Mind& mind) {
    entries_ = mind.sentenceIndex().size();
    round_ = mind.roundCues().size();
    brace_ = mind.braceCues().size();
    wordsBuilt_ = entries_ + round_ + brace_;
    const bool two = TwoThreadsFor(wordsBuilt_);
    words_ = Vocabulary();
    entryWordStart_.assign(1, 0);
    std::vector<std::uint32_t>().swap(entryPosts_);
    grownEntries_.clear();
    otherPairs_.clear();
    byPair_.clear();
    for (std::vector<std::uint32_t>& list : roundNoWords_) {
        list.clear();
    }
    roundWordStart_.assign(1, 0);
    roundWords_.clear();

    // The entries are cut in two runs, the second with words of its own that
    // are joined to words_ after.
    entryFlags_.assign(entries_, 0);
    const std::size_t half = two ? entries_ / 2 : entries_;
    EntryRun first, second;
    Vocabulary secondWords;
    SideBySide(
        two, [&] { CutEntries(mind, 0, half, words_, first); },
        [&] { CutEntries(mind, half, entries_, secondWords, second); });
    LayOutEntries(first, second, secondWords);
    secondWords = Vocabulary();
    // Round and brace cues intern their words in words_ and read the entries'
    // counts only, which the filling leaves alone.
    SideBySide(
        two, [&] { FillEntries(first, second); },
        [&] {
            BuildRound(mind);
            BuildBrace(mind);
        });
    first = EntryRun();
    second = EntryRun();
    built_ |= kWords;
#if defined(__GLIBC__)
    // The scratch lists of a large build were freed inside the heap (some in
    // the second thread's arena), where the allocator keeps them: give them back.
    if (two) {
        ::malloc_trim(0);
    }
#endif
}

void MindIndex::CutEntries(const Mind& mind, std::size_t from, std::size_t to,
                           Vocabulary& vocabulary, EntryRun& run) {
    const IndexEntryList& list = mind.sentenceIndex();
    run.from = from;
    run.to = to;
    run.idCount.assign(to - from, 0);
    // Entry e is cut (and its words' table slots fetched) while the words of
    // entry e - 1 are interned, so the fetches overlap the work.
    Cut cuts[2];
    constexpr std::size_t kTextsAhead = 4;
    std::vector<std::uint32_t> mine;  // the ids of one entry
    auto post = [&](std::size_t e, const Cut& cut) {
        bool numbered = false;
        const int pair = PairOf(cut.words, numbered);
        if (e == from) {
            run.firstPair = pair;
        } else if (pair < run.lastPair) {
            run.pairsAscending = false;
        }
        run.lastPair = pair;
        entryFlags_[e] = EntryFlags(mind, e, cut.kind, numbered, pair, run.otherPairs);
        mine.clear();
        ForPostedWords(cut, numbered, [&](std::size_t i) {
            const std::uint32_t id = vocabulary.Intern(cut.words[i], cut.hashes[i]);
            if (std::find(mine.begin(), mine.end(), id) != mine.end()) {
                return;  // a word twice in one entry
            }
            mine.push_back(id);
            run.ids.Put(id);
            if (id >= run.count.size()) {
                run.count.resize(id + 1, 0);
            }
            ++run.count[id];
        });
        if (mine.size() >= EntryRun::kMany) {
            run.idCount[e - from] = EntryRun::kMany;
            run.manyIds.emplace_back(static_cast<std::uint32_t>(e),
                                     static_cast<std::uint32_t>(mine.size()));
        } else {
            run.idCount[e - from] = static_cast<std::uint8_t>(mine.size());
        }
    };
    for (std::size_t e = from; e < to; ++e) {
        // The texts lie scattered through the mind's memory: start loading
        // one a few entries ahead.
        if (e + kTextsAhead < to) {
            __builtin_prefetch(list.Sentence(e + kTextsAhead).data());
        }
        Cut& cut = cuts[e % 2];
        cut.CutEntry(list, e, foldYo_, questionWords_);
        for (std::uint64_t hash : cut.hashes) {
            vocabulary.Prefetch(hash);
        }
        if (e > from) {
            post(e - 1, cuts[(e - 1) % 2]);
        }
    }
    if (to > from) {
        post(to - 1, cuts[(to - 1) % 2]);
    }
}

void MindIndex::LayOutEntries(EntryRun& first, EntryRun& second, const Vocabulary& secondWords) {
    pairsAscending_ =
        first.pairsAscending && second.pairsAscending &&
        (first.from == first.to || second.from == second.to || second.firstPair >= first.lastPair);
    lastPair_ = second.from < second.to ? second.lastPair
                : first.from < first.to ? first.lastPair
                                        : kNoWords;
    otherPairs_ = std::move(first.otherPairs);
    otherPairs_.insert(otherPairs_.end(), second.otherPairs.begin(), second.otherPairs.end());
    second.joined.resize(secondWords.size());
    for (std::uint32_t id = 0; id < second.joined.size(); ++id) {
        second.joined[id] = words_.Intern(secondWords[id]);
    }
    // Each word's entries by kind slot and then ascending: counted starts
    // here, filled by FillEntries.
    std::vector<std::uint32_t>& start = entryWordStart_;
    start.assign(words_.size() + 1, 0);
    for (std::size_t id = 0; id < first.count.size(); ++id) {
        start[id] += first.count[id];
    }
    for (std::size_t id = 0; id < second.count.size(); ++id) {
        start[second.joined[id]] += second.count[id];
    }
    std::vector<std::uint32_t>().swap(first.count);
    std::vector<std::uint32_t>().swap(second.count);
    std::uint32_t sum = 0;
    for (std::uint32_t& c : start) {
        const std::uint32_t entries = c;
        c = sum;
        sum += entries;
    }
    entryPosts_.assign(sum, 0);
}

void MindIndex::FillEntries(EntryRun& first, EntryRun& second) {
    // Calls post(entry, slot, word id in words_) for every id of the runs,
    // in entry order.
    auto each = [&](bool freeing, auto post) {
        for (EntryRun* run : {&first, &second}) {
            IdStream::Reader ids(run->ids, freeing);
            auto many = run->manyIds.begin();
            for (std::size_t e = run->from; e < run->to; ++e) {
                std::size_t count = run->idCount[e - run->from];
                if (count == EntryRun::kMany) {
                    count = (many++)->second;
                }
                const std::size_t slot = entryFlags_[e] & kSlotBits;
                for (; count > 0; --count) {
                    const std::uint32_t id = ids.Next();
                    post(e, slot, run->joined.empty() ? id : run->joined[id]);
                }
            }
        }
    };
    // Where each (word, slot) list starts, at slot * words + word: counted in
    // a first pass, then each list filled ascending in a second. The words are
    // those laid out: words_ grows meanwhile with the round cues' words.
    const std::size_t words = entryWordStart_.size() - 1;
    std::vector<std::uint32_t> cursor(kKindSlots * words, 0);
    each(false,
         [&](std::size_t, std::size_t slot, std::uint32_t id) { ++cursor[slot * words + id]; });
    for (std::size_t id = 0; id < words; ++id) {
        std::uint32_t at = entryWordStart_[id];
        for (std::size_t k = 0; k < kKindSlots; ++k) {
            const std::uint32_t entries = cursor[k * words + id];
            cursor[k * words + id] = at;
            at += entries;
        }
    }
    each(true, [&](std::size_t e, std::size_t slot, std::uint32_t id) {
        entryPosts_[cursor[slot * words + id]++] = static_cast<std::uint32_t>(e);
    });
}

void MindIndex::BuildRound(const Mind& mind) {
    const std::size_t n = round_;
    std::vector<PostingLists::Post> posts;
    posts.reserve(n);
    std::vector<std::uint32_t> posted;  // round cues posted under each word so far
    std::vector<std::uint32_t> ids;
    Cut cut;
    for (std::size_t j = 0; j < n; ++j) {
        cut.CutText(mind.roundCues()[j], foldYo_, questionWords_);
        AppendCueWords(words_, cut, ids, roundWords_, roundWordStart_);
        const std::size_t k = KindSlot(cut.kind);
        if (ids.empty()) {
            roundNoWords_[k].push_back(static_cast<std::uint32_t>(j));
            continue;
        }
        if (posted.size() < words_.size()) {
            posted.resize(words_.size(), 0);
        }
        // Posted under its rarest word in the sentence index, the likeliest to
        // be missing from a user's sentence, so few cues are checked in vain.
        auto weight = [&](std::uint32_t id) { return BuiltEntryCount(id) + posted[id]; };
        const std::uint32_t best = Lightest(ids, weight);
        ++posted[best];
        posts.push_back({WordKey(best, k), static_cast<std::uint32_t>(j)});
    }
    roundWith_.Build(posts);
}

void MindIndex::BuildBrace(const Mind& mind) {
    std::vector<PostingLists::Post> posts;
    std::vector<std::uint32_t> ids;
    Cut cut;
    for (std::size_t j = 0; j < brace_; ++j) {
        cut.CutText(mind.braceCues()[j], foldYo_, questionWords_);
        DistinctIds(words_, cut, ids);
        for (std::uint32_t id : ids) {
            posts.push_back({WordKey(id, KindSlot(cut.kind)), static_cast<std::uint32_t>(j)});
        }
    }
    braceWith_.Build(posts);
    words_.ShrinkToFit();
}

void MindIndex::BuildBar(const Mind& mind) {
    bar_ = mind.barCues().size();
    barBuilt_ = bar_;
    stems_ = Vocabulary();
    barNoStems_.clear();
    barStemStart_.assign(1, 0);
    barStems_.clear();
    stemLengths_.clear();
    std::vector<PostingLists::Post> posts;
    std::vector<std::uint32_t> posted;  // bar cues posted under each stem so far
    std::vector<bool> lengths;
    std::vector<std::uint32_t> ids;
    Cut cut;
    for (std::size_t j = 0; j < bar_; ++j) {
        cut.CutText(mind.barCues()[j], foldYo_, questionWords_);
        AppendCueWords(stems_, cut, ids, barStems_, barStemStart_);
        if (ids.empty()) {
            barNoStems_.push_back(static_cast<std::uint32_t>(j));
            continue;
        }
        posted.resize(stems_.size(), 0);
        // Posted under its longest stem (the rarest inside a text), and of
        // those the one fewest cues are posted under.
        std::uint32_t best = ids[0];
        for (std::uint32_t id : ids) {
            const std::size_t length = stems_[id].size();
            if (length >= lengths.size()) {
                lengths.resize(length + 1, false);
            }
            lengths[length] = true;
            if (length > stems_[best].size() ||
                (length == stems_[best].size() && posted[id] < posted[best])) {
                best = id;
            }
        }
        ++posted[best];
        posts.push_back({best, static_cast<std::uint32_t>(j)});
    }
    for (std::size_t length = 0; length < lengths.size(); ++length) {
        if (lengths[length]) {
            stemLengths_.push_back(length);
        }
    }
    barWith_.Build(posts);
    stems_.ShrinkToFit();
    built_ |= kBar;
}

void MindIndex::AddEntry(const Mind& mind, std::uint32_t e) {
    thread_local Cut cut;
    cut.CutEntry(mind.sentenceIndex(), e, foldYo_, questionWords_);
    const std::size_t k = KindSlot(cut.kind);
    bool numbered = false;
    const int pair = PairOf(cut.words, numbered);
    if (e > 0 && pair < lastPair_) {
        pairsAscending_ = false;
    }
    lastPair_ = pair;
    entryFlags_.push_back(EntryFlags(mind, e, cut.kind, numbered, pair, otherPairs_));
    byPair_.clear();

    ForPostedWords(cut, numbered, [&](std::size_t i) {
        const std::uint32_t id = words_.Intern(cut.words[i], cut.hashes[i]);
        auto [it, fresh] = grownEntries_.try_emplace(WordKey(id, k));
        std::vector<std::uint32_t>& list = it->second;
        if (fresh) {
            const Ids built = BuiltEntriesWith(id, k);
            list.assign(built.begin(), built.end());
        }
        if (list.empty() || list.back() != e) {
            list.push_back(e);  // not when a word stands twice in the entry
        }
    });
}

void MindIndex::AddRound(const Mind& mind, std::uint32_t j) {
    thread_local Cut cut;
    thread_local std::vector<std::uint32_t> ids;
    cut.CutText(mind.roundCues()[j], foldYo_, questionWords_);
    AppendCueWords(words_, cut, ids, roundWords_, roundWordStart_);
    const std::size_t k = KindSlot(cut.kind);
    if (ids.empty()) {
        roundNoWords_[k].push_back(j);
        return;
    }
    // Posted under its rarest word, as the whole build does.
    auto weight = [&](std::uint32_t id) {
        std::size_t n = 0;
        for (std::size_t slot = 0; slot < kKindSlots; ++slot) {
            n += EntriesWith(id, KindOfSlot(slot)).size();
        }
        return n + RoundWith(id, cut.kind).size();
    };
    const std::uint32_t best = Lightest(ids, weight);
    roundWith_.Append(WordKey(best, k), j);
}

void MindIndex::AddBrace(const Mind& mind, std::uint32_t j) {
    thread_local Cut cut;
    thread_local std::vector<std::uint32_t> ids;
    cut.CutText(mind.braceCues()[j], foldYo_, questionWords_);
    DistinctIds(words_, cut, ids);
    for (std::uint32_t id : ids) {
        braceWith_.Append(WordKey(id, KindSlot(cut.kind)), j);
    }
}

void MindIndex::NoteStemLength(std::size_t length) {
    const auto at = std::lower_bound(stemLengths_.begin(), stemLengths_.end(), length);
    if (at == stemLengths_.end() || *at != length) {
        stemLengths_.insert(at, length);
    }
}

void MindIndex::AddBar(const Mind& mind, std::uint32_t j) {
    thread_local Cut cut;
    thread_local std::vector<std::uint32_t> ids;
    cut.CutText(mind.barCues()[j], foldYo_, questionWords_);
    AppendCueWords(stems_, cut, ids, barStems_, barStemStart_);
    if (ids.empty()) {
        barNoStems_.push_back(j);
        return;
    }
    // Posted under its longest stem, and of those the one fewest cues are
    // posted under, as the whole build does.
    std::uint32_t best = ids[0];
    for (std::uint32_t id : ids) {
        const std::size_t length = stems_[id].size();
        NoteStemLength(length);
        if (length > stems_[best].size() ||
            (length == stems_[best].size() && BarWith(id).size() < BarWith(best).size())) {
            best = id;
        }
    }
    barWith_.Append(best, j);
}

std::size_t MindIndex::BuiltEntryCount(std::uint32_t word) const {
    if (static_cast<std::size_t>(word) + 1 >= entryWordStart_.size()) {
        return 0;
    }
    return entryWordStart_[word + 1] - entryWordStart_[word];
}

MindIndex::Ids MindIndex::BuiltEntriesWith(std::uint32_t word, std::size_t slot) const {
    if (static_cast<std::size_t>(word) + 1 >= entryWordStart_.size()) {
        return {};
    }
    const Ids all = Ids(entryPosts_).subspan(entryWordStart_[word], BuiltEntryCount(word));
    const auto lo = std::partition_point(all.begin(), all.end(), [&](std::uint32_t x) {
        return (entryFlags_[x] & kSlotBits) < slot;
    });
    const auto hi = std::partition_point(
        lo, all.end(), [&](std::uint32_t x) { return (entryFlags_[x] & kSlotBits) == slot; });
    return Ids(lo, hi);
}

MindIndex::Ids MindIndex::EntriesWith(std::uint32_t word, int kind) const {
    const std::size_t k = KindSlot(kind);
    if (!grownEntries_.empty()) {
        const auto it = grownEntries_.find(WordKey(word, k));
        if (it != grownEntries_.end()) {
            return it->second;
        }
    }
    return BuiltEntriesWith(word, k);
}

std::uint8_t MindIndex::EntryFlags(const Mind& mind, std::size_t e, int kind, bool numbered,
                                   int pair,
                                   std::vector<std::pair<std::uint32_t, int>>& others) const {
    const bool mindsPair = pair == mind.sentenceIndex().PairNumber(e);
    if (!mindsPair) {
        others.emplace_back(static_cast<std::uint32_t>(e), pair);
    }
    return static_cast<std::uint8_t>(KindSlot(kind) | (numbered ? kNumbered : 0) |
                                     (mindsPair ? kMindsPair : 0));
}

int MindIndex::EntryPair(const Mind& mind, std::uint32_t entry) const {
    if ((entryFlags_[entry] & kMindsPair) != 0) {
        return mind.sentenceIndex().PairNumber(entry);
    }
    const auto it = std::lower_bound(
        otherPairs_.begin(), otherPairs_.end(), entry,
        [](const std::pair<std::uint32_t, int>& p, std::uint32_t e) { return p.first < e; });
    return it->second;
}

std::vector<std::uint32_t> MindIndex::EntriesNumbered(const Mind& mind, int number,
                                                      int kind) const {
    std::vector<std::uint32_t> out;
    auto take = [&](std::uint32_t e) {
        if ((entryFlags_[e] & kNumbered) != 0 && EntryKind(e) == kind) {
            out.push_back(e);
        }
    };
    const auto n = static_cast<std::uint32_t>(entryFlags_.size());
    if (pairsAscending_) {
        // The first entry whose pair is not below number (a binary search by
        // hand: the fuzzing build's clang cannot read libstdc++'s iota_view).
        std::uint32_t lo = 0;
        for (std::uint32_t count = n; count > 0;) {
            const std::uint32_t half = count / 2;
            if (EntryPair(mind, lo + half) < number) {
                lo += half + 1;
                count -= half + 1;
            } else {
                count = half;
            }
        }
        for (std::uint32_t e = lo; e < n && EntryPair(mind, e) == number; ++e) {
            take(e);
        }
        return out;
    }
    if (byPair_.size() != n) {
        byPair_.resize(n);
        for (std::uint32_t e = 0; e < n; ++e) {
            byPair_[e] = e;
        }
        std::stable_sort(byPair_.begin(), byPair_.end(), [&](std::uint32_t a, std::uint32_t b) {
            return EntryPair(mind, a) < EntryPair(mind, b);
        });
    }
    auto lo = std::partition_point(byPair_.begin(), byPair_.end(),
                                   [&](std::uint32_t e) { return EntryPair(mind, e) < number; });
    for (; lo != byPair_.end() && EntryPair(mind, *lo) == number; ++lo) {
        take(*lo);
    }
    return out;
}

MindIndex::Ids MindIndex::RoundWith(std::uint32_t word, int kind) const {
    return roundWith_.Get(WordKey(word, KindSlot(kind)));
}

MindIndex::Ids MindIndex::RoundWords(std::uint32_t cue) const {
    return Ids(roundWords_)
        .subspan(roundWordStart_[cue], roundWordStart_[cue + 1] - roundWordStart_[cue]);
}

MindIndex::Ids MindIndex::BraceWith(std::uint32_t word, int kind) const {
    return braceWith_.Get(WordKey(word, KindSlot(kind)));
}

MindIndex::Ids MindIndex::BarStems(std::uint32_t cue) const {
    return Ids(barStems_).subspan(barStemStart_[cue], barStemStart_[cue + 1] - barStemStart_[cue]);
}

}  // namespace tn3
