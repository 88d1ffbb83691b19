// The nine search strategies on the indexes of MindIndex.
//
// Each hands its candidates to the refusal rule in the order of the plain
// scans (sentences last first, then array order), so the first accepted one is
// the plain scan's answer. Words are cut with the same CutWords and
// SentenceKind as SplitWords; question and ignored words are looked up in the
// Mind's hash indexes of its lists.
#include "engine/strategies.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/mind_index.h"
#include "text/cp1251.h"
#include "text/number.h"

namespace tn3 {

namespace {

using Words = std::vector<std::string_view>;
using Ids = MindIndex::Ids;

// How many candidates a loop looks at between two looks at the stop flag.
constexpr std::size_t kStopEvery = 4096;

bool Stopped(const SearchContext& ctx) {
    return ctx.stop != nullptr && ctx.stop->load(std::memory_order_relaxed);
}

template <class List>
std::string_view At(const List& array, std::size_t i) {
    return i < array.size() ? std::string_view(array[i]) : std::string_view();
}

// The refusal rule: an empty answer or one already given in this dialog is
// passed over.
bool Acceptable(const SearchContext& ctx, std::string_view answer) {
    return !answer.empty() && FindExact(answer, ctx.replyHistory) == -1;
}

Match Found(std::string_view answer, int record) {
    Match m;
    m.answer = answer;
    m.record = record;
    return m;
}

StringList Strings(const Words& words) {
    return StringList(words.begin(), words.end());
}

// A sentence of the line as the strategies read it.
struct Reading {
    std::string lower;
    Words words;
    Words mainWords;
    Words ignoredWords;
    int kind = 1;
};

void Read(const SearchContext& ctx, const MindIndex& index, std::string_view sentence, Reading& r) {
    r.lower = LowerForMatching(sentence, ctx.foldYo);
    r.words.clear();
    r.mainWords.clear();
    r.ignoredWords.clear();
    CutWords(r.lower, r.words);
    r.kind = SentenceKind(r.lower, r.words, [&](std::string_view w) {
        return index.ListContains(ctx.mind, ListKind::Questions, w);
    });
    for (std::string_view w : r.words) {
        (index.ListContains(ctx.mind, ListKind::Ignored, w) ? r.ignoredWords : r.mainWords)
            .push_back(w);
    }
}

// Escapes and initials: the first element not yet said in this dialog.
Match FirstNotSaid(const SearchContext& ctx, const TextList& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i % kStopEvery == 0 && Stopped(ctx)) {
            return Match{};
        }
        if (FindExact(list[i], ctx.replyHistory) == -1) {
            return Found(list[i], static_cast<int>(i));
        }
    }
    return Match{};
}

// Sentences and entire lines: the cues equal to text, in order.
Match FirstEqual(const SearchContext& ctx, const MindIndex::Chain& chain, const TextList& cues,
                 const TextList& answers, std::string_view text) {
    MindIndex::Chain::Walk walk = chain.Equal(cues, text, ctx.foldYo);
    std::uint32_t pos = 0;
    for (std::size_t seen = 1; walk.Next(pos); ++seen) {
        if (seen % kStopEvery == 0 && Stopped(ctx)) {
            return Match{};
        }
        if (Acceptable(ctx, At(answers, pos))) {
            return Found(answers[pos], static_cast<int>(pos));
        }
    }
    return Match{};
}

// Walks the entries of one kind that share at least `need` main words
// (counted with repetition) in ascending order: a cursor per distinct word on
// its ascending list of entries; the smallest entry that enough cursors can
// still reach is the pivot, and cursors behind it jump to it.
class CommonWordsWalk {
  public:
    struct Cursor {
        const std::uint32_t* at;
        const std::uint32_t* end;
        int count;  // how often the word stands among the main words
    };

    void Add(Ids list, int count) {
        if (!list.empty()) {
            cursors_.push_back({list.data(), list.data() + list.size(), count});
        }
    }

    // The next entry with enough shared words, or false when there is none
    // (or the search was stopped).
    bool Next(const SearchContext& ctx, int need, std::uint32_t& entry) {
        for (std::size_t round = 1;; ++round) {
            if (round % kStopEvery == 0 && Stopped(ctx)) {
                return false;
            }
            std::sort(cursors_.begin(), cursors_.end(),
                      [](const Cursor& a, const Cursor& b) { return *a.at < *b.at; });
            int sum = 0;
            std::size_t p = 0;
            for (; p < cursors_.size(); ++p) {
                sum += cursors_[p].count;
                if (sum >= need) {
                    break;
                }
            }
            if (p == cursors_.size()) {
                return false;
            }
            const std::uint32_t pivot = *cursors_[p].at;
            const bool found = *cursors_[0].at == pivot;
            for (std::size_t i = 0; i < cursors_.size() && *cursors_[i].at <= pivot; ++i) {
                Cursor& c = cursors_[i];
                c.at = found ? c.at + 1 : std::lower_bound(c.at, c.end, pivot);
            }
            std::erase_if(cursors_, [](const Cursor& c) { return c.at == c.end; });
            if (found) {
                entry = pivot;
                return true;
            }
        }
    }

  private:
    std::vector<Cursor> cursors_;
};

// Main words shared with an entry's words (with repetition), for the evidence.
StringList SharedWith(const SearchContext& ctx, const Words& mainWords, std::uint32_t entry) {
    StringList entryWords;
    MindIndex::Of(ctx.mind, ctx.foldYo, 0)
        .SplitWords(ctx.mind, ctx.mind.sentenceIndex()[entry], entryWords);
    StringList shared;
    for (std::string_view w : mainWords) {
        if (std::find(entryWords.begin(), entryWords.end(), w) != entryWords.end()) {
            shared.emplace_back(w);
        }
    }
    return shared;
}

// The answer of an entry's pair, when the pair exists and its answer has not
// been given in this dialog.
bool AcceptEntry(const SearchContext& ctx, const MindIndex& index, std::uint32_t e, Match& m) {
    const TextList& answers = ctx.mind.answers();
    const int pair = index.EntryPair(ctx.mind, e);
    if (pair == MindIndex::kNoWords || pair < 0 || pair >= static_cast<int>(answers.size())) {
        return false;
    }
    if (!Acceptable(ctx, answers[static_cast<std::size_t>(pair)])) {
        return false;
    }
    m = Found(answers[static_cast<std::size_t>(pair)], pair);
    m.entry = static_cast<int>(e);
    return true;
}

// The first acceptable entry of the candidates, in their order.
template <class NextEntry>
Match FirstAcceptedEntry(const SearchContext& ctx, const MindIndex& index, NextEntry next) {
    Match m;
    std::uint32_t e = 0;
    for (std::size_t seen = 1; next(e); ++seen) {
        if (seen % kStopEvery == 0 && Stopped(ctx)) {
            return Match{};
        }
        if (AcceptEntry(ctx, index, e, m)) {
            return m;
        }
    }
    return Match{};
}

// The entries holding a word: those it is posted under, and those whose
// last word (their pair number) is that word, when it is a number. Lists
// made here are kept in `owned`.
Ids EntriesHolding(const Mind& mind, const MindIndex& index, std::string_view w, int kind,
                   std::vector<std::vector<std::uint32_t>>& owned) {
    const std::uint32_t id = index.words().Find(w);
    const Ids posted = id == Vocabulary::kNone ? Ids{} : index.EntriesWith(id, kind);
    int number = 0;
    if (!CanonicalNumber(w, number)) {
        return posted;
    }
    std::vector<std::uint32_t> numbered = index.EntriesNumbered(mind, number, kind);
    if (numbered.empty()) {
        return posted;
    }
    std::vector<std::uint32_t>& both = owned.emplace_back();
    std::set_union(posted.begin(), posted.end(), numbered.begin(), numbered.end(),
                   std::back_inserter(both));
    return both;
}

// The main-words search on one sentence.
Match MainWordsIn(const SearchContext& ctx, const MindIndex& index, const Reading& r) {
    if (ctx.wordsMin <= 0) {
        // Every entry of the kind shares enough words.
        std::uint32_t at = 0;
        return FirstAcceptedEntry(ctx, index, [&](std::uint32_t& e) {
            while (at < index.EntryCount() && index.EntryKind(at) != r.kind) {
                ++at;
            }
            if (at == index.EntryCount()) {
                return false;
            }
            e = at++;
            return true;
        });
    }
    // A cursor per distinct main word, counted as often as it stands in the sentence.
    Words sorted = r.mainWords;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::vector<std::uint32_t>> owned;
    owned.reserve(sorted.size());  // the lists the walk points into never move
    CommonWordsWalk walk;
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i;
        while (j < sorted.size() && sorted[j] == sorted[i]) {
            ++j;
        }
        walk.Add(EntriesHolding(ctx.mind, index, sorted[i], r.kind, owned),
                 static_cast<int>(j - i));
        i = j;
    }
    return FirstAcceptedEntry(ctx, index,
                              [&](std::uint32_t& e) { return walk.Next(ctx, ctx.wordsMin, e); });
}

// Candidates from several ascending lists (each position in one list only),
// handed out in ascending order one by one, so that a search that accepts an
// early candidate never looks at the rest.
class AscendingMerge {
  public:
    void Add(Ids list) {
        if (!list.empty()) {
            heap_.push_back({list.data(), list.data() + list.size()});
            std::push_heap(heap_.begin(), heap_.end(), Later);
        }
    }
    bool Next(std::uint32_t& value) {
        if (heap_.empty()) {
            return false;
        }
        std::pop_heap(heap_.begin(), heap_.end(), Later);
        Cursor& c = heap_.back();
        value = *c.at++;
        if (c.at == c.end) {
            heap_.pop_back();
        } else {
            std::push_heap(heap_.begin(), heap_.end(), Later);
        }
        return true;
    }

  private:
    struct Cursor {
        const std::uint32_t* at;
        const std::uint32_t* end;
    };
    static bool Later(const Cursor& a, const Cursor& b) { return *a.at > *b.at; }
    std::vector<Cursor> heap_;
};

bool AllIn(Ids needed, const std::vector<std::uint32_t>& have) {
    return std::all_of(needed.begin(), needed.end(), [&](std::uint32_t id) {
        return std::binary_search(have.begin(), have.end(), id);
    });
}

// The distinct ids of the words the vocabulary knows, ascending.
std::vector<std::uint32_t> KnownIds(const Vocabulary& vocabulary, const Words& words) {
    std::vector<std::uint32_t> ids;
    for (std::string_view w : words) {
        const std::uint32_t id = vocabulary.Find(w);
        if (id != Vocabulary::kNone) {
            ids.push_back(id);
        }
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// The stems of bar cues that occur inside the lower-cased sentence: each lies
// within one run of word bytes, as stems are made of word bytes only.
std::vector<std::uint32_t> StemsInside(const MindIndex& index, std::string_view lower) {
    std::vector<std::uint32_t> found;
    const std::vector<std::size_t>& lengths = index.stemLengths();
    if (lengths.empty()) {
        return found;
    }
    std::size_t i = 0;
    while (i < lower.size()) {
        if (!IsWordChar(lower[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < lower.size() && IsWordChar(lower[end])) {
            ++end;
        }
        for (std::size_t b = i; b < end; ++b) {
            for (std::size_t len : lengths) {
                if (b + len > end) {
                    break;
                }
                const std::uint32_t id = index.stems().Find(lower.substr(b, len));
                if (id != Vocabulary::kNone) {
                    found.push_back(id);
                }
            }
        }
        i = end;
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// A sentence of a taught cue: its kind and words.
struct TaughtSentence {
    int kind;
    StringList words;
};

// The taught cues cut into their sentences, once per search (they are few);
// a cue that begins with a blank never answers and gets none.
std::vector<std::vector<TaughtSentence>> CutTaughtCues(const SearchContext& ctx,
                                                       const MindIndex& index) {
    std::vector<std::vector<TaughtSentence>> cues(ctx.trainCues.size());
    for (std::size_t j = 0; j < ctx.trainCues.size(); ++j) {
        const std::string& cue = ctx.trainCues[j];
        if (!cue.empty() && cue[0] == ' ') {
            continue;
        }
        StringList sentences;
        SplitSentences(cue, sentences);
        for (const std::string& s : sentences) {
            const std::string lower = LowerForMatching(s, ctx.foldYo);
            Words words;
            CutWords(lower, words);
            const int kind = SentenceKind(lower, words, [&](std::string_view w) {
                return index.ListContains(ctx.mind, ListKind::Questions, w);
            });
            cues[j].push_back({kind, Strings(words)});
        }
    }
    return cues;
}

// The first taught pair, in order, one of whose sentences has the kind of the
// user's sentence and at least wordsMin of its main words.
Match TaughtIn(const SearchContext& ctx, const std::vector<std::vector<TaughtSentence>>& cues,
               const Reading& r) {
    for (std::size_t j = 0; j < cues.size(); ++j) {
        for (const TaughtSentence& t : cues[j]) {
            if (t.kind != r.kind) {
                continue;
            }
            int common = 0;
            for (std::string_view w : r.mainWords) {
                common += std::find(t.words.begin(), t.words.end(), w) != t.words.end();
            }
            if (common >= ctx.wordsMin && Acceptable(ctx, At(ctx.trainAnswers, j))) {
                Match found = Found(ctx.trainAnswers[j], static_cast<int>(j));
                found.kind = r.kind;
                found.words = Strings(r.mainWords);
                return found;
            }
        }
    }
    return Match{};
}

// Runs search on each sentence of the line, last first, until one answers.
template <class Search>
Match BySentence(const SearchContext& ctx, const std::string& line, Search search) {
    StringList sentences;
    SplitSentences(line, sentences);
    for (const std::string& s : sentences) {
        if (Stopped(ctx)) {
            return Match{};
        }
        Match m = search(s);
        if (!m.answer.empty()) {
            m.sentence = s;
            return Stopped(ctx) ? Match{} : m;
        }
    }
    return Match{};
}

}  // namespace

int PairNumberOf(std::string_view word) {
    return ParseLeadingInt(word, kAnyWhiteSpace);
}

// The number a word names when it is exactly the decimal text of that number.
bool CanonicalNumber(std::string_view word, int& number) {
    if (word.empty() || word.size() > 11) {
        return false;
    }
    number = PairNumberOf(word);
    char digits[16];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
    return std::string_view(digits, static_cast<std::size_t>(end - digits)) == word;
}

int CountStems(const StringList& stems, const std::string& text, bool foldYo) {
    const std::string lower = LowerForMatching(text, foldYo);
    int count = 0;
    for (const std::string& stem : stems) {
        if (lower.find(stem) != std::string::npos) {
            ++count;
        }
    }
    return count;
}

Match SearchEntires(SearchContext& ctx, const std::string& line) {
    const MindIndex& index = MindIndex::Of(ctx.mind, ctx.foldYo, MindIndex::kChains);
    Match m = FirstEqual(ctx, index.plainCues(), ctx.mind.cues(), ctx.mind.answers(), line);
    if (!m.answer.empty()) {
        m.sentence = line;
    }
    return Stopped(ctx) ? Match{} : m;
}

Match SearchSentences(SearchContext& ctx, const std::string& line) {
    const MindIndex& index = MindIndex::Of(ctx.mind, ctx.foldYo, MindIndex::kChains);
    return BySentence(ctx, line, [&](const std::string& s) {
        return FirstEqual(ctx, index.squareCues(), ctx.mind.squareCues(), ctx.mind.squareAnswers(),
                          s);
    });
}

Match SearchMainWords(SearchContext& ctx, const std::string& line) {
    const MindIndex& index = MindIndex::Of(ctx.mind, ctx.foldYo, MindIndex::kWords);
    Reading r;
    return BySentence(ctx, line, [&](const std::string& s) {
        Read(ctx, index, s, r);
        if (static_cast<int>(r.mainWords.size()) < ctx.wordsMin) {
            return Match{};
        }
        Match m = MainWordsIn(ctx, index, r);
        if (!m.answer.empty()) {
            m.kind = r.kind;
            m.words = Strings(r.mainWords);
            m.shared = SharedWith(ctx, r.mainWords, static_cast<std::uint32_t>(m.entry));
        }
        return m;
    });
}

Match SearchTrained(SearchContext& ctx, const std::string& line) {
    const MindIndex& index = MindIndex::Of(ctx.mind, ctx.foldYo, 0);
    const std::vector<std::vector<TaughtSentence>> cues = CutTaughtCues(ctx, index);
    Reading r;
    Match m = BySentence(ctx, line, [&](const std::string& s) {
        Read(ctx, index, s, r);
        if (static_cast<int>(r.mainWords.size()) < ctx.wordsMin) {
            return Match{};
        }
        return TaughtIn(ctx, cues, r);
    });
    if (!m.answer.empty()) {
        // Together with the entry OutputReply adds, the answer stands three
        // times in the history, so one undo or correction does not free it.
        ctx.replyHistory.push_back(m.answer);
        ctx.replyHistory.push_back(m.answer);
    }
    return m;
}

Match SearchKeyWords(SearchContext& ctx, const std::string& line) {
    const MindIndex& index = MindIndex::Of(ctx.mind, ctx.foldYo, MindIndex::kWords);
    Reading r;
    return BySentence(ctx, line, [&](const std::string& s) {
        Read(ctx, index, s, r);
        const std::vector<std::uint32_t> have = KnownIds(index.words(), r.words);
        AscendingMerge candidates;
        candidates.Add(index.RoundWithoutWords(r.kind));
        for (std::uint32_t id : have) {
            candidates.Add(index.RoundWith(id, r.kind));
        }
        std::uint32_t j = 0;
        for (std::size_t seen = 1; candidates.Next(j); ++seen) {
            if (seen % kStopEvery == 0 && Stopped(ctx)) {
                return Match{};
            }
            if (AllIn(index.RoundWords(j), have) &&
                Acceptable(ctx, At(ctx.mind.roundAnswers(), j))) {
                Match m = Found(ctx.mind.roundAnswers()[j], static_cast<int>(j));
                m.kind = r.kind;
                index.SplitWords(ctx.mind, ctx.mind.roundCues()[j], m.words);
                return m;
            }
        }
        return Match{};
    });
}

Match SearchStems(SearchContext& ctx, const std::string& line) {
    const MindIndex& index = MindIndex::Of(ctx.mind, ctx.foldYo, MindIndex::kBar);
    return BySentence(ctx, line, [&](const std::string& s) {
        const std::string lower = LowerForMatching(s, ctx.foldYo);
        const std::vector<std::uint32_t> found = StemsInside(index, lower);
        AscendingMerge candidates;
        candidates.Add(index.BarWithoutStems());
        for (std::uint32_t id : found) {
            candidates.Add(index.BarWith(id));
        }
        std::uint32_t j = 0;
        for (std::size_t seen = 1; candidates.Next(j); ++seen) {
            if (seen % kStopEvery == 0 && Stopped(ctx)) {
                return Match{};
            }
            if (AllIn(index.BarStems(j), found) && Acceptable(ctx, At(ctx.mind.barAnswers(), j))) {
                Match m = Found(ctx.mind.barAnswers()[j], static_cast<int>(j));
                index.SplitWords(ctx.mind, ctx.mind.barCues()[j], m.words);
                return m;
            }
        }
        return Match{};
    });
}

Match SearchSpecWords(SearchContext& ctx, const std::string& line) {
    const MindIndex& index = MindIndex::Of(ctx.mind, ctx.foldYo, MindIndex::kWords);
    Reading r;
    return BySentence(ctx, line, [&](const std::string& s) {
        Read(ctx, index, s, r);
        // Special words in the order of the sentence, each against every cue;
        // a word met again finds only what it found before.
        for (std::size_t w = 0; w < r.ignoredWords.size(); ++w) {
            const std::string_view word = r.ignoredWords[w];
            if (std::find(r.ignoredWords.begin(), r.ignoredWords.begin() + w, word) !=
                r.ignoredWords.begin() + w) {
                continue;
            }
            const std::uint32_t id = index.words().Find(word);
            if (id == Vocabulary::kNone) {
                continue;
            }
            std::size_t seen = 0;
            for (std::uint32_t j : index.BraceWith(id, r.kind)) {
                if (++seen % kStopEvery == 0 && Stopped(ctx)) {
                    return Match{};
                }
                if (Acceptable(ctx, At(ctx.mind.braceAnswers(), j))) {
                    Match m = Found(ctx.mind.braceAnswers()[j], static_cast<int>(j));
                    m.kind = r.kind;
                    m.words = Strings(r.ignoredWords);
                    m.specialWord = std::string(word);
                    return m;
                }
            }
        }
        return Match{};
    });
}

Match SearchEscapes(SearchContext& ctx, const std::string& /*line*/) {
    return FirstNotSaid(ctx, ctx.mind.escapes());
}

Match SearchInitials(SearchContext& ctx, const std::string& /*line*/) {
    return FirstNotSaid(ctx, ctx.mind.initials());
}

}  // namespace tn3
