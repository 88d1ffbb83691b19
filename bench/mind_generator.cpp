/*
 * Builds a repeatable, made-up knowledge-base text in Windows-1251 for the benchmarks, and reads
 * this process's resident memory. Rng feeds TextMaker, which makes a fixed vocabulary once and
 * then draws skewed word picks into sentences, word lists and stem lists. GenerateMindFile rolls,
 * for each record, either an exact repeat of an earlier record, a record with an empty answer, or
 * a cue line of one of several kinds followed by an answer line. The seed depends only on the
 * record count, so a given count always yields the same bytes.
 */
#include "mind_generator.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tn3::bench {

namespace {

// A small, fast, fixed generator, so the files are the same on every machine.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        // Each call moves the state on by a fixed odd step, then scrambles it with xor-shifts and
        // multiplies, so successive outputs look unrelated.
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
    // Keeps the top 53 bits and divides by 2^53, which gives a double in [0, 1) with every step
    // equally likely.
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

  private:
    std::uint64_t state_;
};

// Windows-1251 lower-case letters.
constexpr unsigned char kVowels[] = {0xE0, 0xE5, 0xE8, 0xEE, 0xF3, 0xFB, 0xFF, 0xFE};
constexpr unsigned char kConsonants[] = {0xE1, 0xE2, 0xE3, 0xE4, 0xE6, 0xE7, 0xEA, 0xEB, 0xEC,
                                         0xED, 0xEF, 0xF0, 0xF1, 0xF2, 0xF5, 0xF7, 0xF8};

class TextMaker {
  public:
    explicit TextMaker(Rng& rng) : rng_(rng) {
        // Short words are common, as in Russian ("не", "да", "как").
        vocabulary_.reserve(30000);
        for (int i = 0; i < 30000; ++i) {
            std::string w;
            // The first 300 words get exactly one syllable. The rest get 1 to 4, so short words
            // make up part of the vocabulary.
            const std::size_t syllables = 1 + rng_.Below(i < 300 ? 1 : 4);
            for (std::size_t s = 0; s < syllables; ++s) {
                w.push_back(static_cast<char>(kConsonants[rng_.Below(sizeof kConsonants)]));
                w.push_back(static_cast<char>(kVowels[rng_.Below(sizeof kVowels)]));
            }
            // About a third of the words end on an extra consonant.
            if (rng_.Below(3) == 0) {
                w.push_back(static_cast<char>(kConsonants[rng_.Below(sizeof kConsonants)]));
            }
            vocabulary_.push_back(std::move(w));
        }
    }

    // Frequent words far more often than rare ones.
    const std::string& Word() {
        const double u = rng_.Unit();
        // Cubing u pushes picks toward the low indices. For example, u = 0.5 gives 0.125 × 30000 =
        // index 3750. Because u < 1, the index always stays below the vocabulary size.
        return vocabulary_[static_cast<std::size_t>(u * u * u * vocabulary_.size())];
    }

    // A sentence of 2 to 8 words, capitalised, with its closing mark.
    std::string Sentence() {
        std::string s;
        const std::size_t words = 2 + rng_.Below(7);
        for (std::size_t i = 0; i < words; ++i) {
            if (i > 0) {
                s += rng_.Below(8) == 0 ? ", " : " ";
            }
            s += Word();
        }
        // In Windows-1251, the Cyrillic capitals sit 0x20 below their lower-case letters. Every
        // word starts with a consonant from the table, so this subtraction capitalises the first
        // letter.
        s[0] = static_cast<char>(static_cast<unsigned char>(s[0]) - 0x20);  // capital
        const std::size_t mark = rng_.Below(10);
        // The marks come out as '.' half of the time, '?' 40% of the time and '!' 10% of the time.
        s.push_back(mark < 5 ? '.' : mark < 9 ? '?' : '!');
        return s;
    }

    std::string Sentences(std::size_t min, std::size_t max) {
        std::string s = Sentence();
        const std::size_t n = min + rng_.Below(max - min + 1);
        for (std::size_t i = 1; i < n; ++i) {
            s += ' ';
            s += Sentence();
        }
        return s;
    }

    std::string Words(std::size_t min, std::size_t max, const char* separator) {
        std::string s = Word();
        const std::size_t n = min + rng_.Below(max - min + 1);
        for (std::size_t i = 1; i < n; ++i) {
            s += separator;
            s += Word();
        }
        return s;
    }

    std::string Stems() {
        std::string s;
        const std::size_t n = 1 + rng_.Below(4);
        for (std::size_t i = 0; i < n; ++i) {
            const std::string& w = Word();
            // Words longer than three letters lose their last letter. Each stem is followed by
            // '|'.
            s += w.substr(0, w.size() > 3 ? w.size() - 1 : w.size()) + "|";
        }
        return s;
    }

  private:
    Rng& rng_;
    std::vector<std::string> vocabulary_;
};

std::string Wrap(std::string_view open, std::string_view text, std::string_view close) {
    std::string s;
    s.reserve(open.size() + text.size() + close.size());
    s.append(open);
    s.append(text);
    s.append(close);
    return s;
}

}  // namespace

std::string GenerateMindFile(std::size_t records) {
    // The seed depends on the record count, so each size gets its own file.
    Rng rng(0x74616e3320ULL + records);
    TextMaker text(rng);
    std::string out;
    out.reserve(records * 90);
    // This works as a ring of the last 4096 records, indexed by r % 4096. Only slots below r have
    // been filled, which is why the pick at 831 is bounded by min(r, 4096).
    std::vector<std::string> recent(4096);  // earlier records, for repeats
    for (std::size_t r = 0; r < records; ++r) {
        std::string record;
        const std::size_t roll = rng.Below(1000);
        // When r is 0, a roll below 50 falls through to the next branch instead, so the first
        // record becomes an empty-answer record.
        if (roll < 50 && r > 0) {
            // About 5% repeat an earlier record exactly.
            record = recent[rng.Below(std::min<std::size_t>(r, recent.size()))];
        } else if (roll < 52) {
            record = Wrap("", text.Sentence(), "\r\n\r\n");  // an empty answer: skipped when loaded
        } else {
            std::string first;
            std::string second;
            const std::size_t kind = rng.Below(100);
            if (kind < 55) {
                first = text.Sentences(1, 2);
                second = text.Sentences(1, 3);
            } else if (kind < 63) {
                first = Wrap(" (", text.Words(1, 3, " "), ")");
                second = text.Sentences(1, 2);
            } else if (kind < 69) {
                first = Wrap(" |", text.Stems(), "");
                second = text.Sentences(1, 2);
            } else if (kind < 73) {
                first = Wrap(" {", text.Words(1, 2, " "), "}");
                second = text.Sentences(1, 2);
            } else if (kind < 81) {
                first = Wrap(" [", text.Sentence(), "]");
                second = text.Sentences(1, 2);
            } else if (kind < 85) {
                first = " <INITIAL>";
                second = text.Sentences(1, 2);
            } else if (kind < 88) {
                first = " <ESCAPE>";
                second = text.Sentences(1, 2);
            } else if (kind < 92) {
                first = " <THOUGHT>";
                second = rng.Below(10) == 0 ? Wrap("#MSG ", text.Sentence(), "") : text.Sentence();
            } else if (kind < 96) {
                first = " <IGNORED>";
                second = text.Word();
            } else {
                first = " <QUESTION>";
                second = text.Word();
            }
            // A normal record is two CRLF-ended lines: the cue, then the answer.
            record = Wrap("", first, "\r\n");
            record += second;
            record += "\r\n";
        }
        out += record;
        recent[r % recent.size()] = std::move(record);
    }
    return out;
}

long ResidentKb() {
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        // The second field of statm is the resident size in pages. If the read fails, the function
        // returns 0.
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(f);
    }
    // This converts pages to kB; with 4096-byte pages, each page counts as 4 kB.
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace tn3::bench
