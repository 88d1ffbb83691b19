#include "engine/explain.h"

#include <cstdlib>
#include <string>

#include "text/cp1251.h"

namespace tn3 {

namespace {

std::string Q(const std::string& text) {
    return "\"" + text + "\"";
}

std::string JoinQuoted(const StringList& words) {
    std::string out;
    for (const std::string& w : words) {
        out += (out.empty() ? "" : ", ") + Q(w);
    }
    return out.empty() ? "none" : out;
}

// Words of `a` (with repetition) that occur in `b`.
StringList Common(const StringList& a, const StringList& b) {
    StringList out;
    for (const std::string& w : a) {
        if (FindExact(w, b) != -1) {
            out.push_back(w);
        }
    }
    return out;
}

int NumberAtStart(const std::string& word) {
    return std::atoi(word.c_str());
}

class Explainer {
  public:
    explicit Explainer(const ExplainInput& in) : in_(in), mind_(in.mind) {
        SplitSentences(in.line, sentences_);
    }

    std::vector<std::string> Run() {
        const CascadeResult& r = in_.result;
        out_.push_back("answer: " + Q(r.reply));
        switch (r.strategy) {
            case Strategy::Entires:
                Entires();
                break;
            case Strategy::Sentences:
                Sentences();
                break;
            case Strategy::MainWords:
                MainWords();
                break;
            case Strategy::Trained:
                Trained();
                break;
            case Strategy::KeyWords:
                KeyWords();
                break;
            case Strategy::Stems:
                Stems();
                break;
            case Strategy::SpecWords:
                SpecWords();
                break;
            case Strategy::Escapes:
                out_.push_back("no matching strategy answered; " + Where(r.strategy, r.record) +
                               " is the first escape line not yet said in this dialog");
                break;
            case Strategy::Initials:
                out_.push_back("no matching strategy and no escape line answered; " +
                               Where(r.strategy, r.record) +
                               " is the first opening line not yet said in this dialog");
                break;
            case Strategy::Correction:
                out_.push_back(
                    "the user's own answer: a line beginning with \"**\" corrects "
                    "the bot's last line");
                break;
            case Strategy::None:
                out_.push_back(
                    "no strategy answered: the fallback line of [Search] NotClear; "
                    "the dialog's reply history is emptied");
                break;
        }
        return out_;
    }

  private:
    std::string Where(Strategy s, int position) const {
        std::string place = in_.locate ? in_.locate(s, position) : std::string();
        return place.empty() ? "record " + std::to_string(position) : place;
    }

    int Kind(const std::string& text, StringList& words) const {
        return SplitWords(text, words, mind_.questions());
    }

    void NotFound() {
        out_.push_back("(the record no longer matches the line: the knowledge base changed)");
    }

    void Entires() {
        out_.push_back("the whole line " + Q(in_.line) + " equals the plain cue of " +
                       Where(Strategy::Entires, in_.result.record));
    }

    void Sentences() {
        const int k = in_.result.record;
        if (k < 0 || k >= static_cast<int>(mind_.squareCues().size())) {
            return NotFound();
        }
        out_.push_back("the sentence " + Q(std::string(mind_.squareCues()[k])) +
                       " of the line equals the square cue of " + Where(Strategy::Sentences, k));
    }

    void MainWords() {
        const int pair = in_.result.record;
        for (const std::string& s : sentences_) {
            StringList words, mainWords, ignoredWords;
            const int kind = Kind(s, words);
            SplitIgnored(words, mainWords, ignoredWords, mind_.ignored());
            if (static_cast<int>(mainWords.size()) < in_.wordsMin) {
                continue;
            }
            for (const std::string& entry : mind_.sentenceIndex()) {
                StringList entryWords;
                if (Kind(entry, entryWords) != kind || entryWords.empty() ||
                    NumberAtStart(entryWords.back()) != pair) {
                    continue;
                }
                const StringList shared = Common(mainWords, entryWords);
                if (static_cast<int>(shared.size()) < in_.wordsMin) {
                    continue;
                }
                out_.push_back("sentence " + Q(s) + " (" + SentenceKindName(kind) +
                               ") has the main words " + JoinQuoted(mainWords));
                out_.push_back(
                    "the index entry " + Q(entry) + " of the plain cue " +
                    Q(std::string(pair < static_cast<int>(mind_.cues().size()) ? mind_.cues()[pair]
                                                                               : "?")) +
                    " (" + Where(Strategy::MainWords, pair) + ") shares " +
                    std::to_string(shared.size()) + " of them: " + JoinQuoted(shared) +
                    " (at least " + std::to_string(in_.wordsMin) + " needed, same kind)");
                return;
            }
        }
        NotFound();
    }

    void Trained() {
        const int j = in_.result.record;
        if (!in_.trainCues || j < 0 || j >= static_cast<int>(in_.trainCues->size())) {
            out_.push_back("a pair taught in this session with \"**\" (taught pair " +
                           std::to_string(j) + ")");
            return;
        }
        out_.push_back("the taught cue " + Q((*in_.trainCues)[j]) +
                       " (taught in this session with \"**\") shares at least " +
                       std::to_string(in_.wordsMin) +
                       " main words with a sentence of the line, of the same kind");
    }

    void KeyWords() {
        const int k = in_.result.record;
        if (k < 0 || k >= static_cast<int>(mind_.roundCues().size())) {
            return NotFound();
        }
        const std::string cue(mind_.roundCues()[k]);
        StringList cueWords;
        const int cueKind = Kind(cue, cueWords);
        for (const std::string& s : sentences_) {
            StringList words;
            if (Kind(s, words) == cueKind && ContainsAll(cueWords, words)) {
                out_.push_back("every word of the round cue " + Q(cue) + " (" +
                               Where(Strategy::KeyWords, k) + "): " + JoinQuoted(cueWords) +
                               " occurs in the sentence " + Q(s) + "; both are a " +
                               SentenceKindName(cueKind));
                return;
            }
        }
        NotFound();
    }

    void Stems() {
        const int k = in_.result.record;
        if (k < 0 || k >= static_cast<int>(mind_.barCues().size())) {
            return NotFound();
        }
        const std::string cue(mind_.barCues()[k]);
        StringList stems;
        Kind(cue, stems);
        for (const std::string& s : sentences_) {
            const std::string lower = LowerCp1251(s);
            bool all = true;
            for (const std::string& stem : stems) {
                all = all && lower.find(stem) != std::string::npos;
            }
            if (all) {
                out_.push_back("every stem of the bar cue " + Q(cue) + " (" +
                               Where(Strategy::Stems, k) + "): " + JoinQuoted(stems) +
                               " occurs inside the sentence " + Q(s));
                return;
            }
        }
        NotFound();
    }

    void SpecWords() {
        const int k = in_.result.record;
        if (k < 0 || k >= static_cast<int>(mind_.braceCues().size())) {
            return NotFound();
        }
        const std::string cue(mind_.braceCues()[k]);
        StringList cueWords;
        const int cueKind = Kind(cue, cueWords);
        for (const std::string& s : sentences_) {
            StringList words, mainWords, specialWords;
            const int kind = Kind(s, words);
            SplitIgnored(words, mainWords, specialWords, mind_.ignored());
            if (kind != cueKind) {
                continue;
            }
            for (const std::string& w : specialWords) {
                if (FindExact(w, cueWords) != -1) {
                    out_.push_back("sentence " + Q(s) + " (" + SentenceKindName(kind) +
                                   ") has the special words " + JoinQuoted(specialWords) +
                                   " (listed as ignored)");
                    out_.push_back("the special word " + Q(w) + " is a word of the brace cue " +
                                   Q(cue) + " (" + Where(Strategy::SpecWords, k) +
                                   "), of the same kind");
                    return;
                }
            }
        }
        NotFound();
    }

    const ExplainInput& in_;
    const Mind& mind_;
    StringList sentences_;
    std::vector<std::string> out_;
};

}  // namespace

std::string SentenceKindName(int kind) {
    const int k = kind < 0 ? -kind : kind;
    std::string name = k == 1 ? "statement" : k == 2 ? "question" : "question with a question word";
    if (kind < 0) {
        name += ", negated";
    }
    return name;
}

std::vector<std::string> ExplainAnswer(const ExplainInput& in) {
    return Explainer(in).Run();
}

}  // namespace tn3
