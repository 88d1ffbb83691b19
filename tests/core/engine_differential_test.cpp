// The indexed cascade against the plain scans on random small knowledge bases.
//
// Each round builds a knowledge base of every record kind from a few words
// (so cues repeat, share words and hold question, ignored and number words),
// then runs many turns: a random line through both cascades with the same
// history, taught pairs and settings, then some learning (pairs of every
// kind, index entries with any pair number, question and ignored words, Stir,
// ClearMind and reload, an update merged in). Every Match must agree, with ё
// read as е ([Search] FoldYo=1) and as a letter of its own (FoldYo=0).
//
// TN3_DIFF_SEED and TN3_DIFF_CASCADES (environment) replay a seed or run more.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/cascade.h"
#include "engine/mind_index.h"
#include "engine/reference/strategies.h"
#include "engine_bot.h"
#include "mind/mind.h"
#include "mind/mind_file.h"
#include "settings/settings_store.h"
#include "text/cp1251.h"
#include "text/file_io.h"

namespace tn3::testing {
namespace {

// Settings files kept in memory, so that reading a switch costs no disk access.
class MemoryEnv : public Env {
  public:
    std::map<std::filesystem::path, std::string> files;

    ReadResult ReadRegularFile(const std::filesystem::path& path, std::uint64_t offset,
                               std::uint64_t max_bytes, bool /*whole*/, std::string* out) override {
        out->clear();
        const auto it = files.find(path);
        if (it == files.end()) {
            return ReadResult::kCannotRead;
        }
        if (offset < it->second.size()) {
            *out = it->second.substr(offset, max_bytes);
        }
        return ReadResult::kOk;
    }
    std::optional<FileStamp> StatFile(const std::filesystem::path& path) override {
        const auto it = files.find(path);
        if (it == files.end()) {
            return std::nullopt;
        }
        FileStamp stamp;
        stamp.size = it->second.size();
        stamp.mode = 0100644;  // a regular file
        return stamp;
    }
    std::unique_ptr<WritableFile> NewTempFile(const std::filesystem::path&, unsigned) override {
        return nullptr;
    }
    bool TruncateFile(const std::filesystem::path&, std::uint64_t) override { return false; }
    std::unique_ptr<WritableFile> NewWritableFile(const std::filesystem::path&) override {
        return nullptr;
    }
    std::unique_ptr<WritableFile> NewAppendableFile(const std::filesystem::path&) override {
        return nullptr;
    }
    bool RenameFile(const std::filesystem::path&, const std::filesystem::path&) override {
        return false;
    }
    bool RemoveFile(const std::filesystem::path&) override { return false; }
    bool FileExists(const std::filesystem::path& path) override { return files.count(path) > 0; }
};

long EnvNumber(const char* name, long def) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? std::strtol(v, nullptr, 10) : def;
}

class RandomMind {
  public:
    explicit RandomMind(std::uint64_t seed) : rng_(seed) {}

    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(rng_() % n); }
    bool OneIn(std::size_t n) { return Below(n) == 0; }
    template <class T, std::size_t N>
    const T& Pick(const T (&items)[N]) {
        return items[Below(N)];
    }

    std::string Word() {
        // Words of both cases, "не", question and ignored candidates, numbers
        // that name pairs (and some that do not), hyphens and apostrophes,
        // words written with ё and with е.
        static const char* const kWords[] = {
            "кот", "Кот", "дом",  "ДОМ", "не",  "Не",  "что", "как", "где", "а",   "ты",
            "мы",  "0",   "1",    "2",   "3",   "01",  "-1",  "7-",  "ёж",  "Ёж",  "x'",
            "ab",  "Ab",  "кото", "до",  "м",   "-",   "'",   "да",  "он",  "она", "мир",
            "1а",  "еж",  "ЕЖ",   "ещё", "еще", "ЕЩЁ", "всё", "все", "ёлка"};
        return Utf8ToCp(Pick(kWords));
    }

    // The words the ignored lists and the one-word brace cues are made of.
    std::string Common() {
        static const char* const kCommon[] = {"а", "ты", "мы", "не", "кот", "что", "ещё", "еще"};
        return Utf8ToCp(Pick(kCommon));
    }

    std::string Words(std::size_t max) {
        static const char* const kSeparators[] = {" ", " ", ", ", "  ", "-", ";"};
        std::string s;
        const std::size_t n = OneIn(10) ? 0 : 1 + Below(max);
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 0) {
                s += Pick(kSeparators);
            }
            s += Word();
        }
        return s;
    }

    std::string Sentence() {
        static const char* const kMarks[] = {".", "?", "!", "?", ".", " ?", ""};
        std::string s = OneIn(5) ? " " : "";
        s += Words(4);
        s += Pick(kMarks);
        return s;
    }

    std::string Sentences(std::size_t max) {
        std::string s = Sentence();
        const std::size_t n = Below(max);
        for (std::size_t i = 0; i < n; ++i) {
            s += ' ';
            s += Sentence();
        }
        return s;
    }

    std::string Answer() {
        static const char* const kAnswers[] = {"Да.", "Нет.", "Может быть.", "Ага.", "Ну?",
                                               "Ой!", "Так.", "Хм.",         "Да.",  "Угу."};
        return Utf8ToCp(Pick(kAnswers));
    }

    std::string Stems() {
        static const char* const kStems[] = {"ко",  "до", "т",  "ом", "ёж", "1",
                                             "кот", "а",  "мы", "еж", "щё"};
        std::string s;
        const std::size_t n = OneIn(10) ? 0 : 1 + Below(3);
        for (std::size_t i = 0; i < n; ++i) {
            s += OneIn(20) ? "" : Utf8ToCp(Pick(kStems));
            s += "|";
        }
        return s;
    }

    // A mind file of n records of every kind.
    std::string File(std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) {
            std::string first;
            switch (Below(12)) {
                case 0:
                case 1:
                case 2:
                    first = Sentences(3);
                    break;
                case 3:
                    first = " (" + Words(3) + (OneIn(3) ? "?" : "") + ")";
                    break;
                case 4:
                    first = " |" + Stems();
                    break;
                case 5:
                    first = " {" + Words(3) + (OneIn(3) ? "?" : "") + "}";
                    break;
                case 6:
                    first = " [" + Sentence() + "]";
                    break;
                case 7:
                    first = OneIn(3) ? kTagQuestion : kTagIgnored;
                    out += first + std::string("\r\n") + (OneIn(4) ? Word() : Common()) + "\r\n";
                    continue;
                case 8:
                    first = OneIn(2) ? kTagEscape : kTagInitial;
                    break;
                case 9:
                    first = " {" + Common() + (OneIn(2) ? " " + Word() : "") + "}";
                    break;
                default:
                    first = Sentence();
                    break;
            }
            out += first + "\r\n" + Answer() + "\r\n";
        }
        return out;
    }

    // A user line: often a cue of the mind or one of its sentences.
    std::string Line(const Mind& mind) {
        const TextList* sources[] = {&mind.cues(), &mind.squareCues(), &mind.roundCues(),
                                     &mind.braceCues()};
        const TextList& from = *sources[Below(4)];
        if (!from.empty() && !OneIn(3)) {
            std::string line(from[Below(from.size())]);
            if (OneIn(3)) {
                line = Sentence() + " " + line;
            }
            if (OneIn(3)) {
                line = SwapYo(line);
            }
            return line + (OneIn(2) ? "." : "");
        }
        return Sentences(3);
    }

    // The text with every е written ё and every ё written е (both cases).
    static std::string SwapYo(std::string text) {
        for (char& c : text) {
            switch (static_cast<unsigned char>(c)) {
                case 0xE5:
                    c = '\xB8';
                    break;
                case 0xB8:
                    c = '\xE5';
                    break;
                case 0xC5:
                    c = '\xA8';
                    break;
                case 0xA8:
                    c = '\xC5';
                    break;
                default:
                    break;
            }
        }
        return text;
    }

    // Changes the mind as the session may between two turns.
    void Learn(Mind& mind, bool& reload) {
        switch (Below(12)) {
            case 0:
                mind.AppendPair(PairKind::Plain, Sentences(2), Answer());
                break;
            case 1: {
                const std::string cue = Sentences(2);
                mind.AddIndexEntries(cue, static_cast<int>(Below(mind.answers().size() + 3)) - 1);
                break;
            }
            case 2:
                mind.AppendPair(static_cast<PairKind>(Below(5)), Words(3), Answer());
                break;
            case 3:
                mind.AppendToList(OneIn(2) ? ListKind::Questions : ListKind::Ignored, Word());
                break;
            case 4:
                mind.AppendToListIfNew(OneIn(2) ? ListKind::Escapes : ListKind::Initials, Answer());
                break;
            case 5:
                mind.Stir();
                break;
            case 6:
                mind.ClearMind();
                if (!OneIn(4)) {
                    reload = true;
                }
                break;
            case 7:
                LoadMindFromContent(mind, File(1 + Below(6)), OneIn(2));  // an update merged in
                break;
            case 8:
                mind.AppendPairIfNew(PairKind::Square, Sentence(), Answer());
                break;
            default:
                break;  // most turns learn nothing
        }
    }

  private:
    std::mt19937_64 rng_;
};

std::string Describe(const CascadeResult& r) {
    return std::string(StrategyName(r.strategy)) + " #" + std::to_string(r.record) + " \"" +
           Cp1251ToUtf8(r.reply) + "\"" + (r.interrupted ? " interrupted" : "");
}

// Runs the line through the plain scans (refCtx) and then the indexed cascade
// (ctx), two contexts on the same mind, taught pairs and WordsMin with equal
// histories, and sets got to the indexed result. Fails when the two differ.
::testing::AssertionResult SameCascade(SearchContext& ctx, SearchContext& refCtx,
                                       SettingsStore& settings, const std::string& line,
                                       CascadeResult& got) {
    const CascadeResult expected = reference::RunCascade(refCtx, settings, line);
    got = RunCascade(ctx, settings, line);
    const std::string gotText = Describe(got);
    const std::string expectedText = Describe(expected);
    if (gotText == expectedText) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "indexed: " << gotText << "\nplain scans: " << expectedText << "\n";
}

TEST(EngineDifferential, IndexedCascadeEqualsThePlainScans) {
    const std::uint64_t seed = static_cast<std::uint64_t>(EnvNumber("TN3_DIFF_SEED", 20261212));
    const long cascades = EnvNumber("TN3_DIFF_CASCADES", 20000);
    RandomMind gen(seed);
    MemoryEnv env;
    const std::filesystem::path ini = "tn3.ini";
    SettingsStore settings(ini, env);

    std::map<std::string, int> byStrategy;
    std::map<bool, long> byFolding;  // turns with FoldYo on and off
    long done = 0;
    for (int round = 0; done < cascades; ++round) {
        Mind mind;
        const std::string file = gen.File(5 + gen.Below(30));
        LoadMindFromContent(mind, file, gen.OneIn(2));
        StringList history;
        StringList trainCues;
        StringList trainAnswers;
        for (int turn = 0; turn < 60 && done < cascades; ++turn, ++done) {
            if (gen.OneIn(8)) {
                // Switches mostly on; now and then off or another value.
                static const char* const kKeys[] = {"Entires",  "Sentences", "MainWords",
                                                    "KeyWords", "Stems",     "SpecWords",
                                                    "Escapes",  "Initials"};
                std::string content = "[Search]\n";
                for (const char* key : kKeys) {
                    content += std::string(key) + "=" + (gen.OneIn(4) ? "0" : "1") + "\n";
                }
                // ё read as е, or as a letter of its own: both halves of the run.
                content += std::string("FoldYo=") + (gen.OneIn(2) ? "0" : "1") + "\n";
                content += std::string("[Training]\nOn=") + (gen.OneIn(4) ? "0" : "1") +
                           "\nUseNow=" + (gen.OneIn(4) ? "2" : "1") + "\n";
                env.files[ini] = content;
            }
            if (gen.OneIn(6)) {
                trainCues.push_back((gen.OneIn(5) ? " " : "") + gen.Sentences(2));
                trainAnswers.push_back(gen.Answer());
            }
            if (gen.OneIn(10)) {
                history.clear();
            }
            static const int kWordsMin[] = {2, 2, 2, 2, 1, 3, 0, -1};
            const int wordsMin = gen.Pick(kWordsMin);
            const std::string line = gen.Line(mind);

            StringList refHistory = history;
            SearchContext refCtx{mind, refHistory, trainCues, trainAnswers, wordsMin};
            SearchContext ctx{mind, history, trainCues, trainAnswers, wordsMin};
            CascadeResult got;
            ASSERT_TRUE(SameCascade(ctx, refCtx, settings, line, got))
                << "seed " << seed << ", round " << round << ", turn " << turn << ", WordsMin "
                << wordsMin << ", line \"" << Cp1251ToUtf8(line) << "\"\nmind file:\n"
                << Cp1251ToUtf8(file);
            ASSERT_EQ(history, refHistory);
            ASSERT_EQ(ctx.foldYo, refCtx.foldYo);

            ++byStrategy[StrategyName(got.strategy)];
            ++byFolding[ctx.foldYo];
            if (!got.reply.empty()) {
                history.push_back(got.reply);  // as the reply is output
            }
            bool reload = false;
            gen.Learn(mind, reload);
            if (reload) {
                LoadMindFromContent(mind, file, gen.OneIn(2));
            }
        }
    }
    // Every strategy must have answered now and then, or the test proves little.
    for (const StrategyInfo& row : Strategies()) {
        EXPECT_GT(byStrategy[row.name], cascades / 1000) << row.name;
    }
    EXPECT_GT(byFolding[true], cascades / 4);
    EXPECT_GT(byFolding[false], cascades / 4);
    for (const auto& [name, n] : byStrategy) {
        std::printf("%s: %d\n", name.c_str(), n);
    }
}

// A mind large enough for the index to be built on two threads, then grown by
// a few records (lists copied once and appended to) and by more than it held
// (built again at once): the cascades still equal the plain scans.
TEST(EngineDifferential, LargeMindBuiltOnTwoThreadsAndGrown) {
    RandomMind gen(20261213);
    MemoryEnv env;
    const std::filesystem::path ini = "tn3.ini";
    SettingsStore settings(ini, env);
    Mind mind;
    auto elements = [&] {
        return mind.sentenceIndex().size() + mind.cues().size() + mind.squareCues().size() +
               mind.roundCues().size() + mind.barCues().size() + mind.braceCues().size();
    };
    // First in the file, a cue of one sentence with far more distinct words
    // than an entry usually has: every entry after it is laid out past it.
    std::string longCue;
    for (char a = 'a'; a <= 'z'; ++a) {
        for (char b = 'a'; b <= 'k'; ++b) {
            longCue += std::string{'q', a, b, ' '};
        }
    }
    longCue += "end.";
    const std::string longRecord = longCue + "\r\n" + Utf8ToCp("Длинно.") + "\r\n";
    const StringList fixedLines = {longCue, "qak qzb."};

    auto compare = [&](const char* phase) {
        for (const char* fold : {"0", "1"}) {
            StringList history;
            const StringList none;
            for (std::size_t turn = 0; turn < 25 + fixedLines.size(); ++turn) {
                static const int kWordsMin[] = {2, 1, 3, 0};
                const bool fixed = turn < fixedLines.size();
                const int wordsMin = fixed ? 2 : gen.Pick(kWordsMin);
                const std::string line = fixed ? fixedLines[turn] : gen.Line(mind);
                // The fixed lines are for the sentence index: the round cues
                // without words would answer them first.
                env.files[ini] =
                    std::string("[Search]\nFoldYo=") + fold + (fixed ? "\nKeyWords=0\n" : "\n");
                StringList refHistory = history;
                SearchContext refCtx{mind, refHistory, none, none, wordsMin};
                SearchContext ctx{mind, history, none, none, wordsMin};
                CascadeResult got;
                ASSERT_TRUE(SameCascade(ctx, refCtx, settings, line, got))
                    << phase << ", FoldYo " << fold << ", turn " << turn << ", line \""
                    << Cp1251ToUtf8(line) << "\"";
                if (!got.reply.empty()) {
                    history.push_back(got.reply);
                }
            }
        }
    };

    LoadMindFromContent(mind, longRecord + gen.File(15000), false);
    // The chains and the words are each large enough for two threads.
    ASSERT_GE(mind.cues().size(), MindIndex::kTwoThreadsFrom);
    ASSERT_GE(mind.sentenceIndex().size(), MindIndex::kTwoThreadsFrom);
    compare("built");

    const std::size_t built = elements();
    LoadMindFromContent(mind, gen.File(300), false);
    ASSERT_LT(elements() - built, MindIndex::kAppendsBeforeRebuild);
    compare("grown");

    LoadMindFromContent(mind, gen.File(20000), false);
    ASSERT_GT(elements() - built, std::max(MindIndex::kAppendsBeforeRebuild, built));
    compare("built again");
}

// A set stop flag ends the cascade before any row, and each search returns nothing.
TEST(EngineDifferential, StopFlagInterruptsTheCascade) {
    Mind mind;
    LoadMindFromContent(mind, Utf8ToCp("Привет.\r\nЗдравствуй!\r\n <ESCAPE>\r\nА?\r\n"), true);
    MemoryEnv env;
    SettingsStore settings("tn3.ini", env);
    StringList history;
    const StringList none;
    std::atomic<bool> stop{false};
    SearchContext ctx{mind, history, none, none, 2};
    ctx.stop = &stop;

    const CascadeResult answered = RunCascade(ctx, settings, Utf8ToCp("Привет."));
    EXPECT_EQ(answered.reply, Utf8ToCp("Здравствуй!"));
    EXPECT_FALSE(answered.interrupted);

    stop = true;
    for (auto run : {&RunCascade, &reference::RunCascade}) {
        const CascadeResult r = run(ctx, settings, Utf8ToCp("Привет."));
        EXPECT_TRUE(r.interrupted);
        EXPECT_EQ(r.reply, "");
        EXPECT_EQ(r.strategy, Strategy::None);
    }
    for (const StrategyInfo& row : Strategies()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.search(ctx, Utf8ToCp("Привет.")).answer, "");
        EXPECT_EQ(row.reference(ctx, Utf8ToCp("Привет.")).answer, "");
    }
    EXPECT_TRUE(history.empty());
}

}  // namespace
}  // namespace tn3::testing
