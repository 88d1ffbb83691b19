#include "engine/retries.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <functional>
#include <span>
#include <unordered_set>

#include "engine/mind_index.h"
#include "engine/stemmer.h"
#include "engine/vocabulary.h"
#include "settings/keys.h"
#include "text/cp1251.h"
#include "text/keyboard_layout.h"
#include "text/translit.h"

namespace tn3 {

namespace {

constexpr std::uint32_t kNoStem = UINT32_MAX;

// A text cut into words, with its sentence kind and the ids of its distinct stems.
struct Stemmed {
    int kind = 1;
    std::vector<std::uint32_t> stems;  // sorted, no repeats
};

bool HasStem(const Stemmed& s, std::uint32_t stem) {
    return std::binary_search(s.stems.begin(), s.stems.end(), stem);
}

bool IsCyrillicLetter(unsigned char c) {
    return c >= 0xC0 || c == 0xA8 || c == 0xB8;
}

char UpperCyrillic(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 0xE0 ? static_cast<char>(u - 0x20) : u == 0xB8 ? static_cast<char>(0xA8) : c;
}

bool IsMark(char c) {
    return c == '.' || c == '?' || c == '!';
}

// Words of at least this many letters may be spelling mistakes; shorter ones
// are one edit away from too many others. Longer than the longest Russian
// word is no typo, and the search for near words grows with the square of the length.
constexpr std::size_t kMinSpeltWord = 4;
constexpr std::size_t kMaxSpeltWord = 40;

}  // namespace

struct RetryState::Indexes {
    Stemmer stemmer;
    // Every distinct word of the cues as they are cut (and each ignored word
    // as stored), with the id of its stem: each distinct word is stemmed once
    // (a large knowledge base repeats the same words across millions of cues).
    Vocabulary words;
    std::vector<std::uint32_t> wordStem;
    std::vector<std::int8_t> wordQuestion;  // by word id: -1 not asked yet, 0 no, 1 yes
    Vocabulary stems;

    // The Mind the indexes describe, and how far they have read its arrays.
    const Mind* mind = nullptr;
    const MindIndex* search = nullptr;  // the Mind's search index: its question lookup
    std::uint64_t epoch = 0;
    std::size_t questions = 0;
    bool foldYo = false;  // words are cut with ё read as е

    // Per sentence-index entry: its kind and pair number (its last word, -1
    // without words). Its stems (below) leave out its last word when that is
    // the decimal text of the entry's pair number, as it always is in an
    // entry the Mind made: every entry has its own, and they would fill the
    // tables. Such an entry is "numbered"; its number is found through the
    // sentence index's pair numbers, which ascend as a rule.
    std::vector<std::int8_t> entryKind;
    std::vector<std::int32_t> entryPair;
    std::vector<bool> entryNumbered;
    bool numbersAscend = true;  // the sentence index's pair numbers never decrease
    // Per round cue: its kind and its distinct stems, sorted, in one flat list.
    std::vector<std::int8_t> roundKind;
    std::vector<std::uint32_t> roundStemStart{0};
    std::vector<std::uint32_t> roundStems;
    std::vector<std::int8_t> braceKind;
    std::size_t ignoredDone = 0;
    // The distinct stems of each entry, sorted, in one flat list: cheap to
    // fill for a million entries, where a list per stem filled entry by entry
    // would be written all over memory.
    std::vector<std::uint32_t> entryStemStart{0};
    std::vector<std::uint32_t> entryStems;
    // Stem id -> positions holding it, ascending, one per position; for
    // entries only for the stems some line asked about (plainPosted), made
    // by one pass over entryStems and kept in step from then on.
    std::vector<std::vector<std::uint32_t>> plainPostings;
    std::vector<std::uint8_t> plainPosted;
    std::vector<std::vector<std::uint32_t>> roundPostings;
    std::vector<std::vector<std::uint32_t>> bracePostings;
    std::vector<std::uint32_t> roundWithoutWords;  // match every sentence of their kind
    std::vector<bool> ignoredStem;                 // by stem id: the stem of an ignored word

    // The taught pairs' cues, cut again only when a cue changes.
    struct TaughtSentence {
        Stemmed text;
        StringList words;  // as SplitWords cuts them, to tell the main words
    };
    struct Taught {
        std::string cue;
        std::vector<TaughtSentence> sentences;
    };
    std::vector<Taught> taught;

    // The words of the records, for the spelling retry. Each time the retry
    // looks, the array sizes are noted; the words are read only when a word
    // really needs the list, up to each noted point in turn, so the list (and
    // which of two equally frequent words came first) is what it would be
    // had it been read at every look.
    struct Sizes {
        std::size_t index, round, brace, square, ignored, questions;
        friend bool operator==(const Sizes&, const Sizes&) = default;
    };
    NearWords vocabulary;
    Sizes vocabDone{};
    std::vector<Sizes> vocabPending;

    std::vector<int> counts;  // per entry, scratch of the main-word rule, kept at zero

    // Scratch of the cutting: a lower-cased text, its words, their ids and
    // their stems; and each byte as the text is lower-cased (and folded).
    std::string lower;
    std::vector<std::string_view> cutWords;
    std::vector<std::uint32_t> cutIds;
    std::vector<std::uint32_t> cutStems;
    std::array<char, 256> lowerOf{};

    // The id of a stem, adding it when new.
    std::uint32_t InternStem(std::string_view stem) {
        bool added = false;
        const std::uint32_t id = stems.Intern(stem, &added);
        if (added) {
            plainPostings.emplace_back();
            plainPosted.push_back(0);
            roundPostings.emplace_back();
            bracePostings.emplace_back();
            ignoredStem.push_back(false);
        }
        return id;
    }

    // The id of a word, adding it and its stem when new.
    std::uint32_t InternWord(std::string_view word) {
        bool added = false;
        const std::uint32_t id = words.Intern(word, &added);
        if (added) {
            wordStem.push_back(InternStem(stemmer.Stem(word)));
            wordQuestion.push_back(-1);
        }
        return id;
    }

    // The stem id of a word, adding both when new.
    std::uint32_t Intern(std::string_view word) { return wordStem[InternWord(word)]; }

    // The stem id of a user's word, or kNoStem when no record has its stem.
    // A number may be the last word of numbered entries, so it always has one.
    std::uint32_t Lookup(const std::string& word) {
        const std::string& stem = stemmer.Stem(word);
        int number = 0;
        if (CanonicalNumber(stem, number)) {
            return InternStem(stem);
        }
        const std::uint32_t id = stems.Find(stem);
        return id == Vocabulary::kNone ? kNoStem : id;
    }

    // Calls visit(e) for the numbered entries of a kind whose number is the
    // stem's, in ascending order.
    template <class Visit>
    void ForNumbered(std::uint32_t stem, int kind, Visit visit) const {
        int number = 0;
        if (!CanonicalNumber(stems[stem], number)) {
            return;
        }
        const IndexEntryList& index = mind->sentenceIndex();
        std::size_t e = 0;
        std::size_t end = entryKind.size();
        if (numbersAscend) {
            // Entries [0, end) in order of their pair numbers: the run of this number.
            std::size_t lo = 0, hi = end;
            while (lo < hi) {
                const std::size_t mid = lo + (hi - lo) / 2;
                if (index.PairNumber(mid) < number) {
                    lo = mid + 1;
                } else {
                    hi = mid;
                }
            }
            e = lo;
        }
        for (; e < end; ++e) {
            if (index.PairNumber(e) != number) {
                if (numbersAscend) {
                    break;
                }
                continue;
            }
            if (entryNumbered[e] && entryKind[e] == kind) {
                visit(static_cast<std::uint32_t>(e));
            }
        }
    }

    // Appends text lower-cased as SplitWords reads it (folded with foldYo).
    void AppendLower(std::string_view text) {
        const std::size_t at = lower.size();
        lower.resize(at + text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            lower[at + i] = lowerOf[static_cast<unsigned char>(text[i])];
        }
    }

    // Whether a word of cutWords is a question word, remembered by word id.
    bool IsQuestion(std::string_view w) {
        const auto at = std::lower_bound(
            cutWords.begin(), cutWords.end(), w.data(),
            [](std::string_view a, const char* p) { return std::less<>()(a.data(), p); });
        const auto i = static_cast<std::size_t>(at - cutWords.begin());
        if (i >= cutIds.size() || at->data() != w.data() || at->size() != w.size()) {
            return search->ListContains(*mind, ListKind::Questions, w);
        }
        std::int8_t& known = wordQuestion[cutIds[i]];
        if (known < 0) {
            known = search->ListContains(*mind, ListKind::Questions, w) ? 1 : 0;
        }
        return known == 1;
    }

    // SplitWords of `lower` into cutWords, with the Mind's question words
    // looked up through its search index instead of scanned (a large
    // knowledge base may hold thousands), and the distinct stems of the words
    // into cutStems, sorted. Returns the sentence kind. With pair given (an
    // index entry), a last word that is the decimal text of *pair has no stem
    // taken, and *numbered tells whether it was so.
    int CutLower(const int* pair = nullptr, bool* numbered = nullptr) {
        cutWords.clear();
        CutWords(lower, cutWords);
        std::size_t count = cutWords.size();
        int number = 0;
        if (pair && count > 0 && CanonicalNumber(cutWords.back(), number) && number == *pair) {
            *numbered = true;
            --count;
        }
        // The number is not interned: every entry has its own.
        cutIds.clear();
        cutStems.clear();
        for (std::size_t i = 0; i < count; ++i) {
            cutIds.push_back(InternWord(cutWords[i]));
            cutStems.push_back(wordStem[cutIds.back()]);
        }
        const int kind =
            SentenceKind(lower, cutWords, [&](std::string_view w) { return IsQuestion(w); });
        std::sort(cutStems.begin(), cutStems.end());
        cutStems.erase(std::unique(cutStems.begin(), cutStems.end()), cutStems.end());
        return kind;
    }

    int CutText(std::string_view text) {
        lower.clear();
        AppendLower(text);
        return CutLower();
    }

    // The text of a sentence-index entry, lower-cased: the sentence without
    // its mark, a blank, the pair number, the mark (as MakeIndexEntry makes it).
    void LowerEntry(std::string_view sentence, int pair) {
        lower.clear();
        if (!sentence.empty()) {
            AppendLower(sentence.substr(0, sentence.size() - 1));
        }
        char digits[16];
        const auto [last, ec] = std::to_chars(digits, digits + sizeof digits, pair);
        lower.push_back(' ');
        lower.append(digits, last);
        if (!sentence.empty()) {
            AppendLower(sentence.substr(sentence.size() - 1));
        }
    }

    // Room for n elements, growing at least twofold, so that a large first
    // build allocates once and appends one by one stay cheap.
    template <class Vector>
    static void Reserve(Vector& v, std::size_t n) {
        if (v.capacity() < n) {
            v.reserve(std::max(n, v.capacity() * 2));
        }
    }

    static void Post(std::vector<std::vector<std::uint32_t>>& postings,
                     const std::vector<std::uint32_t>& stemIds, std::size_t position) {
        for (std::uint32_t stem : stemIds) {
            postings[stem].push_back(static_cast<std::uint32_t>(position));
        }
    }

    void Reset(const Mind& m, bool fold) {
        words.Clear();
        wordStem.clear();
        wordQuestion.clear();
        stems.Clear();
        entryKind.clear();
        entryPair.clear();
        entryNumbered.clear();
        numbersAscend = true;
        roundKind.clear();
        roundStemStart.assign(1, 0);
        roundStems.clear();
        braceKind.clear();
        ignoredDone = 0;
        plainPostings.clear();
        plainPosted.clear();
        entryStemStart.assign(1, 0);
        entryStems.clear();
        roundPostings.clear();
        bracePostings.clear();
        roundWithoutWords.clear();
        ignoredStem.clear();
        taught.clear();
        vocabulary.Clear();
        vocabDone = Sizes{};
        vocabPending.clear();
        counts.clear();
        mind = &m;
        epoch = m.Epoch();
        questions = m.questions().size();
        foldYo = fold;
        for (int c = 0; c < 256; ++c) {
            lowerOf[static_cast<std::size_t>(c)] =
                FoldYo(LowerCp1251(static_cast<char>(c)), foldYo);
        }
    }

    // Adds what was appended to the Mind since the last call; starts again
    // after anything else. A new question word changes sentence kinds, and
    // another reading of ё the words.
    void Sync(const Mind& m, bool fold) {
        if (mind != &m || epoch != m.Epoch() || questions != m.questions().size() ||
            foldYo != fold) {
            Reset(m, fold);
        }
        search = &MindIndex::Of(m, foldYo, 0);
        const IndexEntryList& index = m.sentenceIndex();
        Reserve(entryKind, index.size());
        Reserve(entryPair, index.size());
        Reserve(entryNumbered, index.size());
        Reserve(entryStemStart, index.size() + 1);
        for (std::size_t e = entryKind.size(); e < index.size(); ++e) {
            const int pair = index.PairNumber(e);
            numbersAscend = numbersAscend && (e == 0 || index.PairNumber(e - 1) <= pair);
            LowerEntry(index.Sentence(e), pair);
            bool numbered = false;
            entryKind.push_back(static_cast<std::int8_t>(CutLower(&pair, &numbered)));
            entryPair.push_back(cutWords.empty() ? -1 : PairNumberOf(cutWords.back()));
            entryNumbered.push_back(numbered);
            entryStems.insert(entryStems.end(), cutStems.begin(), cutStems.end());
            entryStemStart.push_back(static_cast<std::uint32_t>(entryStems.size()));
            for (std::uint32_t stem : cutStems) {
                if (plainPosted[stem]) {
                    plainPostings[stem].push_back(static_cast<std::uint32_t>(e));
                }
            }
        }
        for (std::size_t k = roundKind.size(); k < m.roundCues().size(); ++k) {
            roundKind.push_back(static_cast<std::int8_t>(CutText(m.roundCues()[k])));
            roundStems.insert(roundStems.end(), cutStems.begin(), cutStems.end());
            roundStemStart.push_back(static_cast<std::uint32_t>(roundStems.size()));
            Post(roundPostings, cutStems, k);
            if (cutStems.empty()) {
                roundWithoutWords.push_back(static_cast<std::uint32_t>(k));
            }
        }
        for (std::size_t k = braceKind.size(); k < m.braceCues().size(); ++k) {
            braceKind.push_back(static_cast<std::int8_t>(CutText(m.braceCues()[k])));
            Post(bracePostings, cutStems, k);
        }
        for (; ignoredDone < m.ignored().size(); ++ignoredDone) {
            ignoredStem[Intern(m.ignored()[ignoredDone])] = true;
        }
    }

    // The entries holding each of these stems, for those not asked about before.
    void PostEntries(const std::vector<std::uint32_t>& wanted) {
        bool missing = false;
        for (std::uint32_t stem : wanted) {
            if (stem != kNoStem && !plainPosted[stem]) {
                plainPosted[stem] = 2;  // wanted now
                missing = true;
            }
        }
        if (!missing) {
            return;
        }
        for (std::size_t e = 0; e + 1 < entryStemStart.size(); ++e) {
            for (std::uint32_t i = entryStemStart[e]; i < entryStemStart[e + 1]; ++i) {
                if (plainPosted[entryStems[i]] == 2) {
                    plainPostings[entryStems[i]].push_back(static_cast<std::uint32_t>(e));
                }
            }
        }
        for (std::uint32_t stem : wanted) {
            if (stem != kNoStem) {
                plainPosted[stem] = 1;
            }
        }
    }

    // The sorted distinct stems of a round cue.
    std::span<const std::uint32_t> RoundStems(std::uint32_t k) const {
        return std::span<const std::uint32_t>(roundStems)
            .subspan(roundStemStart[k], roundStemStart[k + 1] - roundStemStart[k]);
    }

    Stemmed Cut(std::string_view text) {
        Stemmed s;
        s.kind = CutText(text);
        s.stems = cutStems;
        return s;
    }

    void SyncTaught(const StringList& cues, const TextList& q) {
        taught.resize(cues.size());
        for (std::size_t j = 0; j < cues.size(); ++j) {
            if (taught[j].cue == cues[j] && !(cues[j].empty() && taught[j].sentences.empty())) {
                continue;
            }
            taught[j].cue = cues[j];
            taught[j].sentences.clear();
            StringList sentences;
            SplitSentences(cues[j], sentences);
            for (const std::string& s : sentences) {
                TaughtSentence t{Cut(s), {}};
                SplitWords(s, t.words, q, foldYo);
                taught[j].sentences.push_back(std::move(t));
            }
        }
    }

    // Notes how far the spelling retry's word list should reach now.
    void NoteVocabulary(const Mind& m) {
        const Sizes now{m.sentenceIndex().size(), m.roundCues().size(), m.braceCues().size(),
                        m.squareCues().size(),    m.ignored().size(),   m.questions().size()};
        // A look with nothing appended since the last one changes nothing.
        if (now != (vocabPending.empty() ? vocabDone : vocabPending.back())) {
            vocabPending.push_back(now);
        }
    }

    bool VocabularyUnread() const { return !vocabPending.empty(); }

    // The spelling retry's word list, read up to every noted point.
    const NearWords& ReadVocabulary(const Mind& m) {
        auto addWords = [&](const auto& texts, std::size_t& done, std::size_t upTo, bool dropLast) {
            for (; done < upTo; ++done) {
                lower.clear();
                AppendLower(texts[done]);
                cutWords.clear();
                CutWords(lower, cutWords);
                if (dropLast && !cutWords.empty()) {
                    cutWords.pop_back();  // an index entry's pair number
                }
                for (std::string_view w : cutWords) {
                    vocabulary.Add(w);
                }
            }
        };
        const IndexEntryList& index = m.sentenceIndex();
        for (const Sizes& to : vocabPending) {
            for (; vocabDone.index < to.index; ++vocabDone.index) {
                LowerEntry(index.Sentence(vocabDone.index), index.PairNumber(vocabDone.index));
                cutWords.clear();
                CutWords(lower, cutWords);
                if (!cutWords.empty()) {
                    cutWords.pop_back();  // the pair number
                }
                for (std::string_view w : cutWords) {
                    vocabulary.Add(w);
                }
            }
            addWords(m.roundCues(), vocabDone.round, to.round, false);
            addWords(m.braceCues(), vocabDone.brace, to.brace, false);
            addWords(m.squareCues(), vocabDone.square, to.square, false);
            for (; vocabDone.ignored < to.ignored; ++vocabDone.ignored) {
                vocabulary.Add(MatchForm(m.ignored()[vocabDone.ignored], foldYo));
            }
            for (; vocabDone.questions < to.questions; ++vocabDone.questions) {
                vocabulary.Add(MatchForm(m.questions()[vocabDone.questions], foldYo));
            }
        }
        vocabPending.clear();
        return vocabulary;
    }

    std::size_t MemoryUsage() const {
        auto bytes = [](const auto& v) { return v.capacity() * sizeof(v[0]); };
        auto lists = [&](const std::vector<std::vector<std::uint32_t>>& postings) {
            std::size_t n = bytes(postings);
            for (const auto& list : postings) {
                n += bytes(list);
            }
            return n;
        };
        return words.MemoryUsage() + bytes(wordStem) + stems.MemoryUsage() + bytes(entryKind) +
               bytes(entryPair) + bytes(roundKind) + bytes(roundStemStart) + bytes(roundStems) +
               bytes(braceKind) + bytes(entryStemStart) + bytes(entryStems) + bytes(plainPosted) +
               lists(plainPostings) + lists(roundPostings) + lists(bracePostings) +
               bytes(roundWithoutWords) + ignoredStem.capacity() / 8 +
               entryNumbered.capacity() / 8 + vocabulary.MemoryUsage() + bytes(counts);
    }
};

RetryState::RetryState(SpellDictionary& dictionary)
    : dictionary_(dictionary), indexes_(std::make_unique<Indexes>()) {}

RetryState::~RetryState() = default;

std::size_t RetryState::MemoryUsage() const {
    return indexes_->MemoryUsage();
}

const char* RetryName(Retry r) {
    switch (r) {
        case Retry::None:
            return "none";
        case Retry::Layout:
            return "layout";
        case Retry::Translit:
            return "translit";
        case Retry::WordForms:
            return "word forms";
        case Retry::Spelling:
            return "spelling";
    }
    return "unknown";
}

bool IsLatinLine(const std::string& line) {
    bool latin = false;
    for (char c : line) {
        if (IsCyrillicLetter(static_cast<unsigned char>(c))) {
            return false;
        }
        latin = latin || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    return latin;
}

std::string LayoutReading(const std::string& line) {
    std::size_t end = line.size();
    while (end > 0 && IsMark(line[end - 1])) {
        --end;
    }
    std::string body = RetypeLayout(std::string_view(line).substr(0, end), true);
    // A mark typed in the wrong layout ("&" is "?", "/" is ".") already closes
    // the line; the one the pipeline added after it goes.
    if (!body.empty() && IsMark(body.back())) {
        return body;
    }
    return body + line.substr(end);
}

// One run of the retries for one line.
class RetryRun {
  public:
    RetryRun(SearchContext& ctx, const SettingsStore& settings)
        : ctx_(ctx),
          settings_(settings),
          state_(*ctx.retries),
          ix_(*state_.indexes_),
          questions_(ctx.mind.questions()) {}

    CascadeResult Run(const std::string& line) {
        std::vector<std::string> readings;
        CascadeResult r;
        if (IsLatinLine(line)) {
            if (IsOn(settings_, keys::kFixLayout)) {
                const std::string layout = LayoutReading(line);
                if (Found(r, RunMatchingStrategies(ctx_, settings_, layout), Retry::Layout,
                          layout)) {
                    return r;
                }
                const std::string translit = TranslitToCyrillic(line);
                if (translit != layout && Found(r, RunMatchingStrategies(ctx_, settings_, translit),
                                                Retry::Translit, translit)) {
                    return r;
                }
                readings = {layout, translit};
            } else {
                readings = {line};
            }
        } else {
            readings = {line};
        }
        if (IsOn(settings_, keys::kMorphology)) {
            for (const std::string& reading : readings) {
                if (Found(r, WordForms(reading), Retry::WordForms, reading)) {
                    return r;
                }
            }
        }
        if (IsOn(settings_, keys::kSpelling)) {
            for (const std::string& reading : readings) {
                const std::string fixed = FixSpelling(reading);
                if (fixed.empty()) {
                    continue;
                }
                if (Found(r, RunMatchingStrategies(ctx_, settings_, fixed), Retry::Spelling,
                          fixed)) {
                    return r;
                }
                if (IsOn(settings_, keys::kMorphology) &&
                    Found(r, WordForms(fixed), Retry::Spelling, fixed)) {
                    return r;
                }
            }
        }
        return CascadeResult{};
    }

    // Only this dialog's taught pairs by word forms, for the line as typed.
    CascadeResult TaughtForms(const std::string& line) {
        if (!Stemmer::Available() || ctx_.trainCues.empty() ||
            !IsOn(settings_, keys::kMorphology) || !IsOn(settings_, keys::kTrainingOn) ||
            !IsOn(settings_, keys::kUseNow)) {
            return CascadeResult{};
        }
        ix_.Sync(ctx_.mind, ctx_.foldYo);
        ix_.SyncTaught(ctx_.trainCues, questions_);
        CascadeResult r;
        r.byStems = true;
        CascadeResult out;
        if (Trained(CutLine(line), r)) {
            Found(out, std::move(r), Retry::WordForms, line);
        }
        return out;
    }

  private:
    static bool Found(CascadeResult& out, CascadeResult r, Retry retry, const std::string& line) {
        if (r.reply.empty()) {
            return false;
        }
        out = std::move(r);
        out.retry = retry;
        out.retryLine = line;
        return true;
    }

    bool Refused(const std::string& answer) const {
        return answer.empty() || FindExact(answer, ctx_.replyHistory) != -1;
    }

    template <class List>
    static std::string At(const List& a, std::size_t i) {
        return i < a.size() ? std::string(a[i]) : std::string();
    }

    // A user sentence: its kind, main and special words, and their stem ids
    // (kNoStem for a stem no record has).
    struct UserSentence {
        int kind = 1;
        StringList words;
        std::vector<std::uint32_t> mainStems;  // with repetition
        std::vector<std::uint32_t> stems;      // of all words, sorted, no repeats
    };

    std::vector<UserSentence> CutLine(const std::string& line) {
        StringList sentences;
        SplitSentences(line, sentences);
        std::vector<UserSentence> out;
        for (const std::string& s : sentences) {
            UserSentence u;
            u.kind = SplitWords(s, u.words, questions_, ctx_.foldYo);
            StringList mainWords, ignoredWords;
            SplitIgnored(u.words, mainWords, ignoredWords, ctx_.mind.ignored(), ctx_.foldYo);
            for (const std::string& w : mainWords) {
                u.mainStems.push_back(ix_.Lookup(w));
            }
            for (const std::string& w : u.words) {
                u.stems.push_back(ix_.Lookup(w));
            }
            std::sort(u.stems.begin(), u.stems.end());
            u.stems.erase(std::unique(u.stems.begin(), u.stems.end()), u.stems.end());
            out.push_back(std::move(u));
        }
        return out;
    }

    CascadeResult WordForms(const std::string& line) {
        if (!Stemmer::Available()) {
            return CascadeResult{};  // a build without the stemmer has no word forms
        }
        ix_.Sync(ctx_.mind, ctx_.foldYo);
        // Cut the taught cues first, so their stems are known to the line's.
        ix_.SyncTaught(ctx_.trainCues, questions_);
        const std::vector<UserSentence> sentences = CutLine(line);
        CascadeResult r;
        r.byStems = true;
        if (IsOn(settings_, keys::kMainWords) && MainWords(sentences, r)) {
            return r;
        }
        if (IsOn(settings_, keys::kTrainingOn) && IsOn(settings_, keys::kUseNow) &&
            Trained(sentences, r)) {
            return r;
        }
        if (IsOn(settings_, keys::kKeyWords) && KeyWords(sentences, r)) {
            return r;
        }
        if (IsOn(settings_, keys::kSpecWords) && SpecWords(sentences, r)) {
            return r;
        }
        return CascadeResult{};
    }

    bool Take(CascadeResult& r, const std::string& answer, Strategy s, int record) const {
        if (Refused(answer)) {
            return false;
        }
        r.reply = answer;
        r.strategy = s;
        r.record = record;
        return true;
    }

    // The main-word rule on stems: at least wordsMin of the sentence's main
    // stems (with repetition) among the stems of one index entry of the same kind.
    bool MainWords(const std::vector<UserSentence>& sentences, CascadeResult& r) {
        const TextList& answers = ctx_.mind.answers();
        std::vector<int>& counts = ix_.counts;
        if (counts.size() < ix_.entryKind.size()) {
            counts.resize(ix_.entryKind.size(), 0);
        }
        for (const UserSentence& u : sentences) {
            if (static_cast<int>(u.mainStems.size()) < ctx_.wordsMin) {
                continue;
            }
            std::vector<std::uint32_t> reached;
            ix_.PostEntries(u.mainStems);
            for (std::uint32_t stem : u.mainStems) {
                if (stem == kNoStem) {
                    continue;
                }
                const std::vector<std::uint32_t>& posted = ix_.plainPostings[stem];
                auto count = [&](std::uint32_t e) {
                    if (counts[e]++ == 0) {
                        reached.push_back(e);
                    }
                };
                for (std::uint32_t e : posted) {
                    count(e);
                }
                // A number is also the last word of the numbered entries of
                // that pair (once per entry, even when it is in the sentence too).
                ix_.ForNumbered(stem, u.kind, [&](std::uint32_t e) {
                    if (!std::binary_search(posted.begin(), posted.end(), e)) {
                        count(e);
                    }
                });
            }
            std::sort(reached.begin(), reached.end());
            bool found = false;
            for (std::uint32_t e : reached) {
                const int pair = ix_.entryPair[e];
                if (!found && counts[e] >= ctx_.wordsMin && ix_.entryKind[e] == u.kind &&
                    pair >= 0 && pair < static_cast<int>(answers.size())) {
                    found = Take(r, std::string(answers[static_cast<std::size_t>(pair)]),
                                 Strategy::MainWords, pair);
                }
                counts[e] = 0;  // back to zero for the next sentence or line
            }
            if (found) {
                return true;
            }
        }
        return false;
    }

    // A taught sentence on stems: the same kind, and either at least
    // wordsMin of the user sentence's main stems (with repetition) among its
    // stems, as the taught-pair strategy counts words, or every main word of
    // the taught sentence (it has one at least) in the user sentence in some
    // form, so that a short taught line such as "Мне скучно." works as its
    // key words.
    bool TaughtMatches(const UserSentence& u, const RetryState::Indexes::TaughtSentence& t) {
        if (t.text.kind != u.kind) {
            return false;
        }
        int common = 0;
        for (std::uint32_t stem : u.mainStems) {
            common += stem != kNoStem && HasStem(t.text, stem);
        }
        if (static_cast<int>(u.mainStems.size()) >= ctx_.wordsMin && common >= ctx_.wordsMin) {
            return true;
        }
        StringList mainWords, ignoredWords;
        SplitIgnored(t.words, mainWords, ignoredWords, ctx_.mind.ignored(), ctx_.foldYo);
        return !mainWords.empty() &&
               std::all_of(mainWords.begin(), mainWords.end(), [&](const std::string& w) {
                   return std::binary_search(u.stems.begin(), u.stems.end(), ix_.Lookup(w));
               });
    }

    // The taught-pair rule on stems; a found answer enters the history twice.
    bool Trained(const std::vector<UserSentence>& sentences, CascadeResult& r) {
        const StringList& cues = ctx_.trainCues;
        for (const UserSentence& u : sentences) {
            for (std::size_t j = 0; j < cues.size(); ++j) {
                if (!cues[j].empty() && cues[j][0] == ' ') {
                    continue;  // a taught cue that begins with a blank never answers
                }
                for (const RetryState::Indexes::TaughtSentence& t : ix_.taught[j].sentences) {
                    if (TaughtMatches(u, t) &&
                        Take(r, At(ctx_.trainAnswers, j), Strategy::Trained, static_cast<int>(j))) {
                        ctx_.replyHistory.push_back(r.reply);
                        ctx_.replyHistory.push_back(r.reply);
                        return true;
                    }
                }
            }
        }
        return false;
    }

    // The key-word rule on stems: every stem of a round cue among the stems
    // of one sentence of the same kind.
    bool KeyWords(const std::vector<UserSentence>& sentences, CascadeResult& r) {
        for (const UserSentence& u : sentences) {
            std::vector<std::uint32_t> candidates = ix_.roundWithoutWords;
            for (std::uint32_t stem : u.stems) {
                if (stem != kNoStem) {
                    const auto& list = ix_.roundPostings[stem];
                    candidates.insert(candidates.end(), list.begin(), list.end());
                }
            }
            std::sort(candidates.begin(), candidates.end());
            candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
            for (std::uint32_t k : candidates) {
                const std::span<const std::uint32_t> cueStems = ix_.RoundStems(k);
                if (ix_.roundKind[k] != u.kind ||
                    !std::includes(u.stems.begin(), u.stems.end(), cueStems.begin(),
                                   cueStems.end())) {
                    continue;
                }
                if (Take(r, At(ctx_.mind.roundAnswers(), k), Strategy::KeyWords,
                         static_cast<int>(k))) {
                    return true;
                }
            }
        }
        return false;
    }

    // The special-word rule on stems: a word whose stem is that of an ignored
    // word, in the order of the sentence, against the brace cues of the same kind.
    bool SpecWords(const std::vector<UserSentence>& sentences, CascadeResult& r) {
        for (const UserSentence& u : sentences) {
            for (const std::string& w : u.words) {
                const std::uint32_t stem = ix_.Lookup(w);
                if (stem == kNoStem || !ix_.ignoredStem[stem]) {
                    continue;
                }
                for (std::uint32_t k : ix_.bracePostings[stem]) {
                    if (ix_.braceKind[k] == u.kind &&
                        Take(r, At(ctx_.mind.braceAnswers(), k), Strategy::SpecWords,
                             static_cast<int>(k))) {
                        return true;
                    }
                }
            }
        }
        return false;
    }

    // The line with every misspelt word replaced, or empty when nothing was.
    std::string FixSpelling(const std::string& line) {
        ix_.Sync(ctx_.mind, ctx_.foldYo);
        ix_.NoteVocabulary(ctx_.mind);
        std::unordered_set<std::string> taughtWords;
        for (const std::string& cue : ctx_.trainCues) {
            StringList words;
            SplitWords(cue + ".", words, questions_, ctx_.foldYo);
            taughtWords.insert(words.begin(), words.end());
        }
        const std::string lower = LowerForMatching(line, ctx_.foldYo);
        std::string fixed;
        bool changed = false;
        std::size_t pos = 0;
        while (pos < lower.size()) {
            if (!IsWordChar(lower[pos])) {
                fixed += line[pos++];
                continue;
            }
            std::size_t end = pos;
            while (end < lower.size() && IsWordChar(lower[end])) {
                ++end;
            }
            const std::string word = lower.substr(pos, end - pos);
            std::string better;
            if (end < lower.size() && NeedsFixing(word, taughtWords)) {
                better = ix_.ReadVocabulary(ctx_.mind).Nearest(word);
            }
            if (better.empty()) {
                fixed += line.substr(pos, end - pos);
            } else {
                // Keep a capital the user typed.
                if (LowerCp1251(line[pos]) != line[pos]) {
                    better[0] = UpperCyrillic(better[0]);
                }
                fixed += better;
                changed = true;
            }
            pos = end;
        }
        return changed ? fixed : std::string();
    }

    // A word of Cyrillic letters only, long enough, that no record holds and
    // the dictionary does not know.
    bool NeedsFixing(const std::string& word, const std::unordered_set<std::string>& taughtWords) {
        if (word.size() < kMinSpeltWord || word.size() > kMaxSpeltWord) {
            return false;
        }
        for (char c : word) {
            if (!IsCyrillicLetter(static_cast<unsigned char>(c))) {
                return false;
            }
        }
        if (taughtWords.count(word) != 0) {
            return false;
        }
        SpellDictionary& dictionary = state_.dictionary_;
        // Either order of the two questions gives the same answer. While the
        // word list is unread (a large knowledge base pays for reading it),
        // the dictionary is asked first: most words it knows.
        if (ix_.VocabularyUnread()) {
            return dictionary.Available() && !dictionary.Knows(word) &&
                   !ix_.ReadVocabulary(ctx_.mind).Holds(word);
        }
        return !ix_.vocabulary.Holds(word) && dictionary.Available() && !dictionary.Knows(word);
    }

    SearchContext& ctx_;
    const SettingsStore& settings_;
    RetryState& state_;
    RetryState::Indexes& ix_;
    const TextList& questions_;
};

namespace {

// The distinct stems of the words of a text, in their order.
StringList StemsOf(Stemmer& stemmer, const std::string& text, const TextList& questions) {
    StringList words;
    SplitWords(text, words, questions);
    StringList stems;
    for (const std::string& w : words) {
        const std::string& stem = stemmer.Stem(w);
        if (FindExact(stem, stems) == -1) {
            stems.push_back(stem);
        }
    }
    return stems;
}

std::string Quoted(const StringList& words) {
    std::string out;
    for (const std::string& w : words) {
        out += (out.empty() ? "\"" : ", \"") + w + "\"";
    }
    return out.empty() ? "none" : out;
}

}  // namespace

std::vector<std::string> ExplainWordForms(const Mind& mind, const CascadeResult& result,
                                          const StringList* trainCues, const std::string& where) {
    // The cue that answered, copied out of whichever list holds it.
    const TextList* mindCues = nullptr;
    const char* kind = "";
    switch (result.strategy) {
        case Strategy::MainWords:
            mindCues = &mind.cues();
            kind = "plain cue";
            break;
        case Strategy::Trained:
            kind = "taught cue";
            break;
        case Strategy::KeyWords:
            mindCues = &mind.roundCues();
            kind = "round cue";
            break;
        case Strategy::SpecWords:
            mindCues = &mind.braceCues();
            kind = "brace cue";
            break;
        default:
            break;
    }
    const std::size_t count = mindCues ? mindCues->size()
                              : trainCues && result.strategy == Strategy::Trained
                                  ? trainCues->size()
                                  : 0;
    if (result.record < 0 || static_cast<std::size_t>(result.record) >= count) {
        return {"(the record no longer matches the line: the knowledge base changed)"};
    }
    const auto at = static_cast<std::size_t>(result.record);
    const std::string cue = mindCues ? std::string((*mindCues)[at]) : (*trainCues)[at];
    Stemmer stemmer;
    const StringList lineStems = StemsOf(stemmer, result.retryLine, mind.questions());
    StringList cueStems;
    StringList cueSentences;
    SplitSentences(cue, cueSentences);
    for (const std::string& s : cueSentences.empty() ? StringList{cue} : cueSentences) {
        for (const std::string& stem : StemsOf(stemmer, s, mind.questions())) {
            if (FindExact(stem, cueStems) == -1) {
                cueStems.push_back(stem);
            }
        }
    }
    StringList shared;
    for (const std::string& stem : lineStems) {
        if (FindExact(stem, cueStems) != -1) {
            shared.push_back(stem);
        }
    }
    return {"words compared by their stems (" + std::string(StrategyName(result.strategy)) +
                " rule): the line has the stems " + Quoted(lineStems),
            "the " + std::string(kind) + " \"" + cue + "\" (" + where + ") has the stems " +
                Quoted(cueStems) + "; shared: " + Quoted(shared)};
}

CascadeResult RunRetries(SearchContext& ctx, const SettingsStore& settings,
                         const std::string& line) {
    if (!ctx.retries) {
        return CascadeResult{};
    }
    return RetryRun(ctx, settings).Run(line);
}

CascadeResult RunTaughtWordForms(SearchContext& ctx, const SettingsStore& settings,
                                 const std::string& line) {
    if (!ctx.retries) {
        return CascadeResult{};
    }
    return RetryRun(ctx, settings).TaughtForms(line);
}

}  // namespace tn3
