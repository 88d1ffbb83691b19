// The nine search strategies as plain linear scans.
//
// Every strategy walks its arrays in order and applies the refusal rule after
// each candidate: an answer already in the reply history is dropped and the
// scan goes on. Nothing is cached between calls; cues are cut into words again
// for every sentence. With SearchContext::foldYo every comparison with the
// line reads ё as е. The indexed strategies are checked against these
// functions; the program itself never calls them.
#include "engine/reference/strategies.h"

#include <cstddef>
#include <utility>

#include "engine/cascade.h"

namespace tn3::reference {

namespace {

// The element at position i, or empty when the array is shorter (a pair whose
// answer is missing gives nothing rather than reading past the end).
template <class List>
std::string_view At(const List& array, std::size_t i) {
    return i < array.size() ? std::string_view(array[i]) : std::string_view();
}

// The refusal rule: an answer already given in this dialog is dropped.
void Refuse(const SearchContext& ctx, std::string& result) {
    if (FindExact(result, ctx.replyHistory) != -1) {
        result.clear();
    }
}

// The words of a sentence with their kind, split into main and special words.
struct SentenceWords {
    int kind = 1;
    StringList words;
    StringList mainWords;
    StringList ignoredWords;
};

SentenceWords CutSentence(const SearchContext& ctx, const std::string& sentence) {
    SentenceWords s;
    s.kind = SplitWords(sentence, s.words, ctx.mind.questions(), ctx.foldYo);
    SplitIgnored(s.words, s.mainWords, s.ignoredWords, ctx.mind.ignored(), ctx.foldYo);
    return s;
}

// True when the caller asked the search to stop.
bool Stopped(const SearchContext& ctx) {
    return ctx.stop != nullptr && ctx.stop->load(std::memory_order_relaxed);
}

// What a search returns: its match, or nothing when it was stopped.
Match Result(const SearchContext& ctx, Match m) {
    return Stopped(ctx) ? Match{} : m;
}

template <class List>
int Size(const List& list) {
    return static_cast<int>(list.size());
}

// Escapes and initials: the first element not yet said in this dialog.
Match FirstNotSaid(const SearchContext& ctx, const TextList& list) {
    Match m;
    for (std::size_t i = 0; i < list.size() && m.answer.empty() && !Stopped(ctx); ++i) {
        if (FindExact(list[i], ctx.replyHistory) == -1) {
            m.answer = list[i];
            m.record = static_cast<int>(i);
        }
    }
    return Result(ctx, std::move(m));
}

// Sets the match from a candidate answer at record, then applies the refusal rule.
void Take(const SearchContext& ctx, Match& m, std::string_view answer, int record) {
    m.answer = answer;
    Refuse(ctx, m.answer);
    if (!m.answer.empty()) {
        m.record = record;
    }
}

}  // namespace

Match SearchEntires(SearchContext& ctx, const std::string& line) {
    const TextList& cues = ctx.mind.cues();
    Match m;
    for (std::size_t i = 0; i < cues.size() && m.answer.empty() && !Stopped(ctx); ++i) {
        if (SameForMatching(line, cues[i], ctx.foldYo)) {
            Take(ctx, m, At(ctx.mind.answers(), i), static_cast<int>(i));
        }
    }
    return Result(ctx, std::move(m));
}

Match SearchSentences(SearchContext& ctx, const std::string& line) {
    const TextList& cues = ctx.mind.squareCues();
    StringList sentences;
    SplitSentences(line, sentences);
    Match m;
    for (std::size_t s = 0; s < sentences.size() && m.answer.empty() && !Stopped(ctx); ++s) {
        for (std::size_t j = 0; j < cues.size() && m.answer.empty() && !Stopped(ctx); ++j) {
            if (SameForMatching(cues[j], sentences[s], ctx.foldYo)) {
                Take(ctx, m, At(ctx.mind.squareAnswers(), j), static_cast<int>(j));
            }
        }
    }
    return Result(ctx, std::move(m));
}

Match SearchMainWords(SearchContext& ctx, const std::string& line) {
    const IndexEntryList& index = ctx.mind.sentenceIndex();
    const TextList& answers = ctx.mind.answers();
    StringList sentences;
    SplitSentences(line, sentences);
    Match m;
    for (std::size_t s = 0; s < sentences.size() && m.answer.empty() && !Stopped(ctx); ++s) {
        const SentenceWords sw = CutSentence(ctx, sentences[s]);
        if (Size(sw.mainWords) < ctx.wordsMin) {
            continue;
        }
        for (std::size_t e = 0; e < index.size() && m.answer.empty() && !Stopped(ctx); ++e) {
            StringList entryWords;
            const int entryKind =
                SplitWords(index[e], entryWords, ctx.mind.questions(), ctx.foldYo);
            if (entryKind != sw.kind || CountCommon(sw.mainWords, entryWords) < ctx.wordsMin) {
                continue;
            }
            // The entry's last word is its pair number; an entry without
            // words or with a number that names no plain pair is skipped.
            if (entryWords.empty()) {
                continue;
            }
            const int pair = PairNumberOf(entryWords.back());
            if (pair < 0 || pair >= Size(answers)) {
                continue;
            }
            Take(ctx, m, answers[static_cast<std::size_t>(pair)], pair);
        }
    }
    return Result(ctx, std::move(m));
}

Match SearchTrained(SearchContext& ctx, const std::string& line) {
    const StringList& cues = ctx.trainCues;
    StringList sentences;
    SplitSentences(line, sentences);
    Match m;
    for (std::size_t s = 0; s < sentences.size() && m.answer.empty() && !Stopped(ctx); ++s) {
        const SentenceWords sw = CutSentence(ctx, sentences[s]);
        if (Size(sw.mainWords) < ctx.wordsMin) {
            continue;
        }
        for (std::size_t j = 0; j < cues.size() && m.answer.empty() && !Stopped(ctx); ++j) {
            // A taught cue that begins with a blank never answers.
            if (!cues[j].empty() && cues[j][0] == ' ') {
                continue;
            }
            StringList cueSentences;
            SplitSentences(cues[j], cueSentences);
            for (std::size_t c = 0; c < cueSentences.size() && m.answer.empty() && !Stopped(ctx);
                 ++c) {
                StringList cueWords;
                const int cueKind =
                    SplitWords(cueSentences[c], cueWords, ctx.mind.questions(), ctx.foldYo);
                if (cueKind == sw.kind && CountCommon(sw.mainWords, cueWords) >= ctx.wordsMin) {
                    Take(ctx, m, At(ctx.trainAnswers, j), static_cast<int>(j));
                }
            }
        }
    }
    if (Stopped(ctx)) {
        return Match{};
    }
    if (!m.answer.empty()) {
        // Together with the entry OutputReply adds, the answer stands three
        // times in the history, so one undo or correction does not free it.
        ctx.replyHistory.push_back(m.answer);
        ctx.replyHistory.push_back(m.answer);
    }
    return Result(ctx, std::move(m));
}

Match SearchKeyWords(SearchContext& ctx, const std::string& line) {
    const TextList& cues = ctx.mind.roundCues();
    StringList sentences;
    SplitSentences(line, sentences);
    Match m;
    for (std::size_t s = 0; s < sentences.size() && m.answer.empty() && !Stopped(ctx); ++s) {
        StringList words;
        const int kind = SplitWords(sentences[s], words, ctx.mind.questions(), ctx.foldYo);
        for (std::size_t j = 0; j < cues.size() && m.answer.empty() && !Stopped(ctx); ++j) {
            StringList cueWords;
            const int cueKind = SplitWords(cues[j], cueWords, ctx.mind.questions(), ctx.foldYo);
            if (ContainsAll(cueWords, words) && cueKind == kind) {
                Take(ctx, m, At(ctx.mind.roundAnswers(), j), static_cast<int>(j));
            }
        }
    }
    return Result(ctx, std::move(m));
}

Match SearchStems(SearchContext& ctx, const std::string& line) {
    const TextList& cues = ctx.mind.barCues();
    StringList sentences;
    SplitSentences(line, sentences);
    Match m;
    for (std::size_t s = 0; s < sentences.size() && m.answer.empty() && !Stopped(ctx); ++s) {
        for (std::size_t j = 0; j < cues.size() && m.answer.empty() && !Stopped(ctx); ++j) {
            StringList stems;
            SplitWords(cues[j], stems, ctx.mind.questions(), ctx.foldYo);
            if (CountStems(stems, sentences[s], ctx.foldYo) == Size(stems)) {
                Take(ctx, m, At(ctx.mind.barAnswers(), j), static_cast<int>(j));
            }
        }
    }
    return Result(ctx, std::move(m));
}

Match SearchSpecWords(SearchContext& ctx, const std::string& line) {
    const TextList& cues = ctx.mind.braceCues();
    StringList sentences;
    SplitSentences(line, sentences);
    Match m;
    for (std::size_t s = 0; s < sentences.size() && m.answer.empty() && !Stopped(ctx); ++s) {
        const SentenceWords sw = CutSentence(ctx, sentences[s]);
        // Special words in the order of the sentence, each against every cue.
        for (std::size_t w = 0; w < sw.ignoredWords.size() && m.answer.empty() && !Stopped(ctx);
             ++w) {
            for (std::size_t j = 0; j < cues.size() && m.answer.empty() && !Stopped(ctx); ++j) {
                StringList cueWords;
                const int cueKind = SplitWords(cues[j], cueWords, ctx.mind.questions(), ctx.foldYo);
                if (FindExact(sw.ignoredWords[w], cueWords) != -1 && cueKind == sw.kind) {
                    Take(ctx, m, At(ctx.mind.braceAnswers(), j), static_cast<int>(j));
                }
            }
        }
    }
    return Result(ctx, std::move(m));
}

Match SearchEscapes(SearchContext& ctx, const std::string& /*line*/) {
    return FirstNotSaid(ctx, ctx.mind.escapes());
}

Match SearchInitials(SearchContext& ctx, const std::string& /*line*/) {
    return FirstNotSaid(ctx, ctx.mind.initials());
}

}  // namespace tn3::reference
