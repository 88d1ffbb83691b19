/*
 * Turns a cascade's result into English lines that say which strategy answered, from which record,
 * and what evidence matched. ExplainAnswer checks the result's retry first. With no retry, an
 * Explainer runs over the line as typed. With a retry, it first says how the line was rewritten.
 * It then either hands a stem-based retry to ExplainWordForms or runs an Explainer over the
 * rewritten line, dropping that run's repeated answer line. Each strategy method range-checks its
 * record against the mind's current arrays and falls back to NotFound when the index is out of
 * range.
 */
#include "engine/explain.h"

#include <string>

#include "engine/retries.h"

namespace tn3 {

namespace {

// Wraps text in double quotes as it stands, with no escaping of quotes inside it: abc gives "abc".
std::string Q(std::string_view text) {
    std::string quoted(1, '"');
    quoted.append(text);
    quoted.push_back('"');
    return quoted;
}

std::string JoinQuoted(const StringList& words) {
    std::string out;
    for (const std::string& w : words) {
        // The separator is added only once out holds a word, so {a, b} gives "a", "b" with no
        // leading comma.
        out += (out.empty() ? "" : ", ") + Q(w);
    }
    // Any word makes out non-empty, since Q always adds quotes, so "none" appears only for an
    // empty list.
    return out.empty() ? "none" : out;
}

class Explainer {
  public:
    // Both members are references, so the ExplainInput (and the mind and line it refers to) must
    // outlive the Explainer.
    explicit Explainer(const ExplainInput& in) : in_(in), mind_(in.mind) {}

    std::vector<std::string> Run() {
        const CascadeResult& r = in_.result;
        // The answer is always the first line; ExplainAnswer relies on this when it erases the
        // first line of a retry's run.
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
                // Escapes, Initials, Correction and None each give one fixed line and read no
                // Match evidence.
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
        // Falls back to "record N" both when no locator is set and when the locator returns an
        // empty string: position 7 with neither gives "record 7".
        std::string place = in_.locate ? in_.locate(s, position) : std::string();
        return place.empty() ? "record " + std::to_string(position) : place;
    }

    void NotFound() {
        out_.push_back("(the record no longer matches the line: the knowledge base changed)");
    }

    void Entires() {
        // Entires quotes the user line itself and does no range check on the record, since it
        // reads no cue array.
        out_.push_back("the whole line " + Q(in_.line) + " equals the plain cue of " +
                       Where(Strategy::Entires, in_.result.record));
    }

    void Sentences() {
        const int k = in_.result.record;
        // A negative index, or one past the end, means the array no longer holds the record the
        // cascade used.
        if (k < 0 || k >= static_cast<int>(mind_.squareCues().size())) {
            return NotFound();
        }
        out_.push_back("the sentence " + Q(mind_.squareCues()[k]) +
                       " of the line equals the square cue of " + Where(Strategy::Sentences, k));
    }

    // The evidence the cascade's match carries, or null when the result has
    // none (a result made by hand, or a strategy without sentences).
    const Match* Evidence() const {
        const Match& m = in_.result.match;
        // An empty answer in the Match is taken as the sign that the cascade recorded no evidence.
        return m.answer.empty() ? nullptr : &m;
    }

    void MainWords() {
        const int pair = in_.result.record;
        const Match* m = Evidence();
        // Only the entry index decides NotFound; an out-of-range pair is shown as "?" further
        // down, so the evidence is still printed.
        if (!m || m->entry < 0 || m->entry >= static_cast<int>(mind_.sentenceIndex().size())) {
            return NotFound();
        }
        out_.push_back("sentence " + Q(m->sentence) + " (" + SentenceKindName(m->kind) +
                       ") has the main words " + JoinQuoted(m->words));
        // Reports the shared-word count together with wordsMin, so the reader can see how far the
        // match cleared the threshold.
        out_.push_back(
            "the index entry " + Q(mind_.sentenceIndex()[m->entry]) + " of the plain cue " +
            Q(pair >= 0 && pair < static_cast<int>(mind_.cues().size()) ? mind_.cues()[pair]
                                                                        : "?") +
            " (" + Where(Strategy::MainWords, pair) + ") shares " +
            std::to_string(m->shared.size()) + " of them: " + JoinQuoted(m->shared) +
            " (at least " + std::to_string(in_.wordsMin) + " needed, same kind)");
    }

    void Trained() {
        const int j = in_.result.record;
        // Without the taught list, or with an index outside it, the line still names the pair
        // number rather than going through NotFound.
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
        const Match* m = Evidence();
        if (!m || k < 0 || k >= static_cast<int>(mind_.roundCues().size())) {
            return NotFound();
        }
        // m->words here holds the round cue's words, which the line presents as all found in the
        // matched sentence.
        out_.push_back("every word of the round cue " + Q(mind_.roundCues()[k]) + " (" +
                       Where(Strategy::KeyWords, k) + "): " + JoinQuoted(m->words) +
                       " occurs in the sentence " + Q(m->sentence) + "; both are a " +
                       SentenceKindName(m->kind));
    }

    void Stems() {
        const int k = in_.result.record;
        const Match* m = Evidence();
        if (!m || k < 0 || k >= static_cast<int>(mind_.barCues().size())) {
            return NotFound();
        }
        out_.push_back("every stem of the bar cue " + Q(mind_.barCues()[k]) + " (" +
                       Where(Strategy::Stems, k) + "): " + JoinQuoted(m->words) +
                       " occurs inside the sentence " + Q(m->sentence));
    }

    void SpecWords() {
        const int k = in_.result.record;
        const Match* m = Evidence();
        if (!m || k < 0 || k >= static_cast<int>(mind_.braceCues().size())) {
            return NotFound();
        }
        out_.push_back("sentence " + Q(m->sentence) + " (" + SentenceKindName(m->kind) +
                       ") has the special words " + JoinQuoted(m->words) + " (listed as ignored)");
        // The brace match is explained in two lines: first the sentence's special words, then the
        // one that is also a word of the brace cue.
        out_.push_back("the special word " + Q(m->specialWord) + " is a word of the brace cue " +
                       Q(mind_.braceCues()[k]) + " (" + Where(Strategy::SpecWords, k) +
                       "), of the same kind");
    }

    const ExplainInput& in_;
    const Mind& mind_;
    std::vector<std::string> out_;
};

}  // namespace

std::string SentenceKindName(int kind) {
    // The sign carries negation and the magnitude carries the kind: -2 gives "question, negated".
    // Any magnitude other than 1 or 2, including 0, falls to "question with a question word".
    const int k = kind < 0 ? -kind : kind;
    std::string name = k == 1 ? "statement" : k == 2 ? "question" : "question with a question word";
    if (kind < 0) {
        name += ", negated";
    }
    return name;
}

std::vector<std::string> ExplainAnswer(const ExplainInput& in) {
    const CascadeResult& r = in.result;
    if (r.retry == Retry::None) {
        return Explainer(in).Run();
    }
    // A retry answered: say how the line was changed, then how the changed
    // line matched.
    // A taught pair found by word forms on the line as typed was looked for
    // before the key words, stems and special words.
    const bool taughtEarly = r.strategy == Strategy::Trained && r.retry == Retry::WordForms;
    const std::string before = taughtEarly
                                   ? "no strategy up to the taught pairs answered the line as typed"
                                   : "no matching strategy answered the line as typed";
    std::vector<std::string> out = {"answer: " + Q(r.reply),
                                    before + "; retry: " + std::string(RetryName(r.retry)) +
                                        ", the line read as " + Q(r.retryLine)};
    std::vector<std::string> more;
    if (r.byStems) {
        // This repeats Where's naming by hand, because Where belongs to the Explainer and is not
        // reachable from here.
        std::string where = in.locate ? in.locate(r.strategy, r.record) : std::string();
        if (where.empty()) {
            where = "record " + std::to_string(r.record);
        }
        more = ExplainWordForms(in.mind, r, in.trainCues, where);
    } else {
        // Keeps the same result, wordsMin, taught cues and locator, but swaps in the retry line,
        // so the strategy methods quote the text that actually matched.
        const ExplainInput changed{in.mind, r.retryLine, r, in.wordsMin, in.trainCues, in.locate};
        more = Explainer(changed).Run();
        // Safe to erase because Run always pushes the answer line first, so more is never empty.
        more.erase(more.begin());  // the answer, said already
    }
    out.insert(out.end(), more.begin(), more.end());
    return out;
}

}  // namespace tn3
