#include "engine/retries.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <unordered_set>

#include "engine/mind_index.h"
#include "engine/stemmer.h"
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
    std::unordered_map<std::string, std::uint32_t> stemIds;
    std::unordered_map<std::string, std::uint32_t> wordStems;  // word -> its stem's id

    // The Mind the indexes describe, and how far they have read its arrays.
    const Mind* mind = nullptr;
    std::uint64_t epoch = 0;
    std::size_t questions = 0;
    bool foldYo = false;  // words are cut with ё read as е

    struct Entry {
        Stemmed text;
        int pair = -1;
    };
    std::vector<Entry> plain;  // one per sentence-index entry
    std::vector<Stemmed> round;
    std::vector<Stemmed> brace;
    std::size_t ignoredDone = 0;
    // Stem id -> positions holding it, ascending, one per position.
    std::vector<std::vector<std::uint32_t>> plainPostings;
    std::vector<std::vector<std::uint32_t>> roundPostings;
    std::vector<std::vector<std::uint32_t>> bracePostings;
    std::vector<std::uint32_t> roundWithoutWords;  // match every sentence of their kind
    std::unordered_set<std::uint32_t> ignoredStems;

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

    // The words of the records, for the spelling retry, built at its first need.
    NearWords vocabulary;
    std::size_t vocabIndex = 0, vocabRound = 0, vocabBrace = 0, vocabSquare = 0, vocabIgnored = 0,
                vocabQuestions = 0;

    std::vector<int> counts;  // per plain entry, scratch of the main-word rule

    // A word's stem id; each distinct word is stemmed once (a large
    // knowledge base repeats the same words across millions of cues).
    std::uint32_t Intern(const std::string& word) {
        if (auto known = wordStems.find(word); known != wordStems.end()) {
            return known->second;
        }
        const std::string& stem = stemmer.Stem(word);
        auto [it, added] = stemIds.emplace(stem, static_cast<std::uint32_t>(stemIds.size()));
        if (added) {
            plainPostings.emplace_back();
            roundPostings.emplace_back();
            bracePostings.emplace_back();
        }
        wordStems.emplace(word, it->second);
        return it->second;
    }

    std::uint32_t Lookup(const std::string& word) {
        auto it = stemIds.find(stemmer.Stem(word));
        return it == stemIds.end() ? kNoStem : it->second;
    }

    // SplitWords, with the Mind's question words looked up through its search
    // index instead of scanned: the indexes cut every cue of a large knowledge
    // base, whose question list may hold thousands of words.
    int Split(std::string_view text, StringList& words, const TextList& questionWords) const {
        if (mind == nullptr || &mind->questions() != &questionWords) {
            return SplitWords(text, words, questionWords, foldYo);
        }
        return MindIndex::Of(*mind, foldYo).SplitWords(*mind, text, words);
    }

    Stemmed Cut(std::string_view text, const TextList& questionWords) {
        Stemmed s;
        StringList words;
        s.kind = Split(text, words, questionWords);
        for (const std::string& w : words) {
            s.stems.push_back(Intern(w));
        }
        std::sort(s.stems.begin(), s.stems.end());
        s.stems.erase(std::unique(s.stems.begin(), s.stems.end()), s.stems.end());
        return s;
    }

    static void Post(std::vector<std::vector<std::uint32_t>>& postings, const Stemmed& s,
                     std::size_t position) {
        for (std::uint32_t stem : s.stems) {
            postings[stem].push_back(static_cast<std::uint32_t>(position));
        }
    }

    void Reset(const Mind& m, bool fold) {
        mind = &m;
        epoch = m.Epoch();
        questions = m.questions().size();
        foldYo = fold;
        plain.clear();
        round.clear();
        brace.clear();
        ignoredDone = 0;
        for (auto* postings : {&plainPostings, &roundPostings, &bracePostings}) {
            for (auto& list : *postings) {
                list.clear();
            }
        }
        roundWithoutWords.clear();
        ignoredStems.clear();
        taught.clear();
        vocabulary.Clear();
        vocabIndex = vocabRound = vocabBrace = vocabSquare = vocabIgnored = vocabQuestions = 0;
    }

    // Adds what was appended to the Mind since the last call; starts again
    // after anything else. A new question word changes sentence kinds, and
    // another reading of ё the words.
    void Sync(const Mind& m, bool fold) {
        if (mind != &m || epoch != m.Epoch() || questions != m.questions().size() ||
            foldYo != fold) {
            Reset(m, fold);
        }
        const TextList& q = m.questions();
        const auto& index = m.sentenceIndex();
        for (std::size_t e = plain.size(); e < index.size(); ++e) {
            Entry entry;
            entry.text = Cut(index[e], q);
            // The entry's last word is its pair number.
            StringList words;
            Split(index[e], words, q);
            entry.pair = words.empty() ? -1 : PairNumberOf(words.back());
            Post(plainPostings, entry.text, e);
            plain.push_back(std::move(entry));
        }
        for (std::size_t k = round.size(); k < m.roundCues().size(); ++k) {
            round.push_back(Cut(m.roundCues()[k], q));
            Post(roundPostings, round.back(), k);
            if (round.back().stems.empty()) {
                roundWithoutWords.push_back(static_cast<std::uint32_t>(k));
            }
        }
        for (std::size_t k = brace.size(); k < m.braceCues().size(); ++k) {
            brace.push_back(Cut(m.braceCues()[k], q));
            Post(bracePostings, brace.back(), k);
        }
        for (; ignoredDone < m.ignored().size(); ++ignoredDone) {
            ignoredStems.insert(Intern(std::string(m.ignored()[ignoredDone])));
        }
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
                TaughtSentence t{Cut(s, q), {}};
                SplitWords(s, t.words, q, foldYo);
                taught[j].sentences.push_back(std::move(t));
            }
        }
    }

    void SyncVocabulary(const Mind& m) {
        auto addWords = [&](const auto& texts, std::size_t& done, bool dropLast) {
            for (; done < texts.size(); ++done) {
                StringList words;
                Split(texts[done], words, m.questions());
                if (dropLast && !words.empty()) {
                    words.pop_back();  // an index entry's pair number
                }
                for (const std::string& w : words) {
                    vocabulary.Add(w);
                }
            }
        };
        addWords(m.sentenceIndex(), vocabIndex, true);
        addWords(m.roundCues(), vocabRound, false);
        addWords(m.braceCues(), vocabBrace, false);
        addWords(m.squareCues(), vocabSquare, false);
        for (; vocabIgnored < m.ignored().size(); ++vocabIgnored) {
            vocabulary.Add(MatchForm(m.ignored()[vocabIgnored], foldYo));
        }
        for (; vocabQuestions < m.questions().size(); ++vocabQuestions) {
            vocabulary.Add(MatchForm(m.questions()[vocabQuestions], foldYo));
        }
    }
};

RetryState::RetryState(SpellDictionary& dictionary)
    : dictionary_(dictionary), indexes_(std::make_unique<Indexes>()) {}

RetryState::~RetryState() = default;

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
        counts.assign(ix_.plain.size(), 0);
        for (const UserSentence& u : sentences) {
            if (static_cast<int>(u.mainStems.size()) < ctx_.wordsMin) {
                continue;
            }
            std::vector<std::uint32_t> reached;
            for (std::uint32_t stem : u.mainStems) {
                if (stem == kNoStem) {
                    continue;
                }
                for (std::uint32_t e : ix_.plainPostings[stem]) {
                    if (counts[e]++ == 0) {
                        reached.push_back(e);
                    }
                }
            }
            std::sort(reached.begin(), reached.end());
            bool found = false;
            for (std::uint32_t e : reached) {
                const RetryState::Indexes::Entry& entry = ix_.plain[e];
                if (!found && counts[e] >= ctx_.wordsMin && entry.text.kind == u.kind &&
                    entry.pair >= 0 && entry.pair < static_cast<int>(answers.size())) {
                    found = Take(r, std::string(answers[static_cast<std::size_t>(entry.pair)]),
                                 Strategy::MainWords, entry.pair);
                }
                counts[e] = 0;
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
                const Stemmed& cue = ix_.round[k];
                if (cue.kind != u.kind || !std::includes(u.stems.begin(), u.stems.end(),
                                                         cue.stems.begin(), cue.stems.end())) {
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
                if (stem == kNoStem || ix_.ignoredStems.count(stem) == 0) {
                    continue;
                }
                for (std::uint32_t k : ix_.bracePostings[stem]) {
                    if (ix_.brace[k].kind == u.kind &&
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
        ix_.SyncVocabulary(ctx_.mind);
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
                better = ix_.vocabulary.Nearest(word);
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
        if (ix_.vocabulary.Holds(word) || taughtWords.count(word) != 0) {
            return false;
        }
        return state_.dictionary_.Available() && !state_.dictionary_.Knows(word);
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
