// The retries before the escapes: wrong keyboard layout, transliteration,
// word forms and typos, their switches, and their indexes kept in step with
// the knowledge base.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/cascade.h"
#include "engine/explain.h"
#include "engine/retries.h"
#include "engine/spelling.h"
#include "engine/stemmer.h"
#include "engine_bot.h"
#include "text/translit.h"

namespace tn3::testing {
namespace {

// A small knowledge base: two ignored words, one escape line, plain, round
// and brace pairs.
Bot SmallBot() {
    return Bot{
        " <IGNORED>",
        "ты",
        " <IGNORED>",
        "я",
        " <ESCAPE>",
        "Давай о другом.",
        "Привет.",
        "Здравствуй!",
        "Как дела?",
        "Хорошо.",
        "Я люблю собак.",
        "Собаки верные.",
        "Где ты работаешь?",
        "В офисе.",
        " (погода?)",
        "Дождь.",
        " {я.}",
        "А я нет.",
    };
}

// Why a retry cannot answer in this build, or nullptr when it can: the word
// forms need Snowball's stemmer and the spelling retry Hunspell, and the
// Windows cross build has neither library.
const char* WhyUnavailable(Retry r) {
#if !TN3_HAVE_STEMMER
    if (r == Retry::WordForms)
        return "word forms: this build has no Snowball stemmer (none is packaged for its target)";
#endif
#if !TN3_HAVE_HUNSPELL
    if (r == Retry::Spelling)
        return "spelling: this build has no Hunspell (none is packaged for its target)";
#endif
    (void)r;
    return nullptr;
}

// Skips the rest of the test when a retry it needs is not in this build.
#define SKIP_WITHOUT(retry)                        \
    if (const char* why = WhyUnavailable(retry)) { \
        GTEST_SKIP() << why;                       \
    }

class EngineRetries : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("tn3_engine_retries_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        bot_.ctx.retries = &state_;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void WriteIni(const std::string& content) const {
        std::ofstream(dir_ / "tn3.ini", std::ios::binary | std::ios::trunc) << content;
    }

    // One turn of the cascade on a UTF-8 line (the closing mark already there).
    CascadeResult Ask(const char* line) {
        const SettingsStore settings(dir_ / "tn3.ini");
        return RunCascade(bot_.ctx, settings, Utf8ToCp(line));
    }

    // A turn in a fresh dialog: the answer, the strategy and the retry expected.
    struct TurnCase {
        const char* line;
        const char* answer;
        Strategy strategy;
        Retry retry;
    };
    void ExpectTurns(Bot& bot, std::initializer_list<TurnCase> cases) const {
        const SettingsStore settings(dir_ / "tn3.ini");
        for (const TurnCase& c : cases) {
            bot.history.clear();
            const CascadeResult r = RunCascade(bot.ctx, settings, Utf8ToCp(c.line));
            EXPECT_EQ(Cp1251ToUtf8(r.reply), c.answer) << c.line;
            EXPECT_EQ(r.strategy, c.strategy) << c.line;
            EXPECT_EQ(r.retry, c.retry) << c.line;
        }
    }

    std::filesystem::path dir_;
    Bot bot_ = SmallBot();
    RetryState state_;
};

TEST_F(EngineRetries, EachRetryRescuesItsKindOfLine) {
    struct Case {
        const char* line;
        const char* answer;
        Retry retry;
        const char* changed;  // the line the retry answered
    };
    const Case cases[] = {
        // Typed with the Latin layout on; a "?" typed there is "&".
        {"Ghbdtn.", "Здравствуй!", Retry::Layout, "Привет."},
        {"Rfr ltkf&.", "Хорошо.", Retry::Layout, "Как дела?"},
        // Transliteration.
        {"Privet.", "Здравствуй!", Retry::Translit, "Привет."},
        {"kak dela?", "Хорошо.", Retry::Translit, "как дела?"},
        {"Ya lyublyu sobak.", "Собаки верные.", Retry::Translit, "Я люблю собак."},
        // Other forms of the cue's words.
        {"Где вы работаете?", "В офисе.", Retry::WordForms, "Где вы работаете?"},
        {"Что с погодой?", "Дождь.", Retry::WordForms, "Что с погодой?"},
        // A typo: one letter wrong, one missing; a capital stays a capital.
        {"Превет.", "Здравствуй!", Retry::Spelling, "Привет."},
        {"Где вы работаеш?", "В офисе.", Retry::Spelling, "Где вы работаешь?"},
        // A wrong layout and another word form at once.
        {"Ult ds hf,jnftnt?", "В офисе.", Retry::WordForms, "Где вы работаете?"},
    };
    std::string leftOut;
    for (const Case& c : cases) {
        if (const char* why = WhyUnavailable(c.retry)) {
            leftOut += std::string(c.line) + " (" + why + ") ";
            continue;
        }
        bot_.history.clear();
        const CascadeResult r = Ask(c.line);
        EXPECT_EQ(Cp1251ToUtf8(r.reply), c.answer) << c.line;
        EXPECT_EQ(r.retry, c.retry) << c.line;
        EXPECT_EQ(Cp1251ToUtf8(r.retryLine), c.changed) << c.line;
    }
    if (!leftOut.empty())
        GTEST_SKIP() << "left out: " << leftOut;
}

TEST_F(EngineRetries, LinesThatMatchAsTypedAreNotTouched) {
    const CascadeResult r = Ask("Привет.");
    EXPECT_EQ(Cp1251ToUtf8(r.reply), "Здравствуй!");
    EXPECT_EQ(r.strategy, Strategy::Entires);
    EXPECT_EQ(r.retry, Retry::None);
    EXPECT_TRUE(r.retryLine.empty());
    // A Latin line that some strategy answers as typed stays as typed.
    Bot latin{" (ok)", "Хорошо, что ok.", " <ESCAPE>", "Давай о другом."};
    latin.ctx.retries = &state_;
    const SettingsStore settings(dir_ / "tn3.ini");
    const CascadeResult l = RunCascade(latin.ctx, settings, "Ok ok.");
    EXPECT_EQ(l.strategy, Strategy::KeyWords);
    EXPECT_EQ(l.retry, Retry::None);
}

TEST_F(EngineRetries, SwitchesAtZeroLeaveTheOldBehaviour) {
    const char* lines[] = {"Ghbdtn.",        "privet.", "Где вы работаете?",
                           "Что с погодой?", "Превет.", "Где вы работаеш?"};
    WriteIni("[Search]\nFixLayout=0\nMorphology=0\nSpelling=0\n");
    for (const char* line : lines) {
        bot_.history.clear();
        const CascadeResult r = Ask(line);
        EXPECT_EQ(Cp1251ToUtf8(r.reply), "Давай о другом.") << line;
        EXPECT_EQ(r.strategy, Strategy::Escapes) << line;
        EXPECT_EQ(r.retry, Retry::None) << line;
    }
    // Each switch alone: only its own retries stop (a switch is on only at exactly 1).
    const struct {
        const char* ini;
        const char* line;
        Retry expected;
    } alone[] = {
        {"[Search]\nFixLayout=2\n", "Ghbdtn.", Retry::None},
        {"[Search]\nFixLayout=0\n", "Где вы работаете?", Retry::WordForms},
        {"[Search]\nMorphology=0\n", "Где вы работаете?", Retry::None},
        {"[Search]\nMorphology=0\n", "Превет.", Retry::Spelling},
        {"[Search]\nSpelling=0\n", "Превет.", Retry::None},
        {"[Search]\nSpelling=0\n", "Ghbdtn.", Retry::Layout},
        // The word forms follow the switch of the strategy they stand for.
        {"[Search]\nMainWords=0\n", "Где вы работаете?", Retry::None},
    };
    std::string leftOut;
    for (const auto& a : alone) {
        if (const char* why = WhyUnavailable(a.expected)) {
            leftOut += std::string(a.line) + " (" + why + ") ";
            continue;
        }
        WriteIni(a.ini);
        bot_.history.clear();
        EXPECT_EQ(Ask(a.line).retry, a.expected) << a.ini << a.line;
    }
    if (!leftOut.empty())
        GTEST_SKIP() << "left out: " << leftOut;
}

TEST_F(EngineRetries, RefusalRuleHoldsForRetries) {
    SKIP_WITHOUT(Retry::WordForms);
    EXPECT_EQ(Cp1251ToUtf8(Ask("Где вы работаете?").reply), "В офисе.");
    bot_.Said("В офисе.");
    const CascadeResult again = Ask("Где вы работаете?");
    EXPECT_EQ(Cp1251ToUtf8(again.reply), "Давай о другом.");
    EXPECT_EQ(again.retry, Retry::None);
}

TEST_F(EngineRetries, TaughtPairsAnswerOtherWordForms) {
    SKIP_WITHOUT(Retry::WordForms);
    bot_.Teach("Какую музыку ты слушаешь?", "Рок.");
    const CascadeResult r = Ask("Какой музыкой ты увлекаешься?");
    EXPECT_EQ(Cp1251ToUtf8(r.reply), "Рок.");
    EXPECT_EQ(r.strategy, Strategy::Trained);
    EXPECT_EQ(r.retry, Retry::WordForms);
    // As SearchTrained does, the answer enters the history twice.
    EXPECT_EQ(FindExact(Utf8ToCp("Рок."), bot_.history), 0);
    EXPECT_EQ(bot_.history.size(), 2u);
    // A changed taught cue is cut again.
    bot_.trainCues[0] = Utf8ToCp("Какие фильмы ты смотришь?");
    bot_.history.clear();
    EXPECT_EQ(Cp1251ToUtf8(Ask("Какой фильм ты смотрел?").reply), "Рок.");
    bot_.history.clear();
    EXPECT_NE(Cp1251ToUtf8(Ask("Какой музыкой ты увлекаешься?").reply), "Рок.");
}

TEST_F(EngineRetries, TaughtRewordingsComeBeforeTheWeakerStrategies) {
    SKIP_WITHOUT(Retry::WordForms);
    // Without a taught pair the round cue answers as before.
    EXPECT_EQ(Ask("Какая погода?").strategy, Strategy::KeyWords);
    bot_.history.clear();
    bot_.Teach("Какая погода завтра?", "Обещали солнце.");
    bot_.Teach("Я скучаю.", "Давай сыграем в слова?");
    ExpectTurns(
        bot_,
        {
            // Two main words shared by their stems: before the round cue "погода?".
            {"Что с погодой на завтра?", "Обещали солнце.", Strategy::Trained, Retry::WordForms},
            // Every main word of a short taught line, in another form.
            {"Скучала сегодня.", "Давай сыграем в слова?", Strategy::Trained, Retry::WordForms},
            // One shared word is not enough for a longer taught line.
            {"Погода?", "Дождь.", Strategy::KeyWords, Retry::None},
            // The kind must match: a statement does not find a taught question.
            {"Погода завтра хорошая.", "Давай о другом.", Strategy::Escapes, Retry::None},
            // Lines that match as typed keep their answers.
            {"Привет.", "Здравствуй!", Strategy::Entires, Retry::None},
            {"Как погода завтра?", "Обещали солнце.", Strategy::Trained, Retry::None},
        });
    // The explanation says where in the cascade the taught pair was looked for.
    bot_.history.clear();
    const CascadeResult r = Ask("Что с погодой на завтра?");
    const std::string text = ExplainedAt(bot_.mind, Utf8ToCp("Что с погодой на завтра?"), r);
    EXPECT_NE(text.find("no strategy up to the taught pairs answered the line as typed; retry: "
                        "word forms"),
              std::string::npos)
        << text;
    // With Morphology at 0 the taught pairs match only as typed.
    WriteIni("[Search]\nMorphology=0\n");
    bot_.history.clear();
    EXPECT_EQ(Ask("Что с погодой на завтра?").strategy, Strategy::Escapes);
}

TEST_F(EngineRetries, IndexesFollowTheKnowledgeBase) {
    SKIP_WITHOUT(Retry::WordForms);
    SKIP_WITHOUT(Retry::Spelling);
    // Built at the first retry, then extended by an append.
    EXPECT_EQ(Ask("Что с погодой?").retry, Retry::WordForms);
    bot_.mind.AppendPair(PairKind::Plain, Utf8ToCp("Ты любишь кошек?"), Utf8ToCp("Обожаю."));
    bot_.mind.AddIndexEntries(Utf8ToCp("Ты любишь кошек?"),
                              static_cast<int>(bot_.mind.cues().size()) - 1);
    EXPECT_EQ(Cp1251ToUtf8(Ask("Вы любите кошек?").reply), "Обожаю.");
    // The spelling retry's word list grows too.
    bot_.history.clear();
    EXPECT_EQ(Cp1251ToUtf8(Ask("Ты любишь кошик?").reply), "Обожаю.");
    // A reordering starts the indexes again: answers stay right.
    bot_.mind.Stir();
    bot_.history.clear();
    EXPECT_EQ(Cp1251ToUtf8(Ask("Что с погодой?").reply), "Дождь.");
    bot_.mind.ClearMind();
    bot_.history.clear();
    EXPECT_EQ(Ask("Где вы работаете?").reply, "");
}

// Indexes kept in step by appends answer as indexes built after them: each
// kind of record is appended after a first retry, then a table of lines is
// asked of the state that followed the appends and of a fresh one.
TEST_F(EngineRetries, AppendsAnswerAsAFreshStart) {
    SKIP_WITHOUT(Retry::WordForms);
    SKIP_WITHOUT(Retry::Spelling);
    EXPECT_EQ(Ask("Что с погодой?").retry, Retry::WordForms);
    Mind& mind = bot_.mind;
    const std::string cue = Utf8ToCp("Ты любишь кошек? Они мягкие.");
    mind.AppendPair(PairKind::Plain, cue, Utf8ToCp("Обожаю."));
    mind.AddIndexEntries(cue, static_cast<int>(mind.cues().size()) - 1);
    mind.AppendPair(PairKind::Round, Utf8ToCp("рыбалка."), Utf8ToCp("Клюёт?"));
    mind.AppendPair(PairKind::Brace, Utf8ToCp("мы."), Utf8ToCp("Вместе веселее."));
    mind.AppendToList(ListKind::Ignored, Utf8ToCp("мы"));
    mind.AppendPair(PairKind::Square, Utf8ToCp("телевизор"), Utf8ToCp("Не смотрю."));
    const char* lines[] = {
        "Вы любите кошек?", "Какие мягкие игрушки.", "Люблю рыбалку.",
        "Нас мы.",          "Ты любишь кошик?",      "Где вы работаете?",
        "Что с погодой?",   "Люблю телевизар.",      "Я люблю собачек 2.",
        "Zzqx wwq.",
    };
    const SettingsStore settings(dir_ / "tn3.ini");
    RetryState fresh;
    for (const char* line : lines) {
        bot_.history.clear();
        bot_.ctx.retries = &state_;
        const CascadeResult followed = RunCascade(bot_.ctx, settings, Utf8ToCp(line));
        bot_.history.clear();
        bot_.ctx.retries = &fresh;
        const CascadeResult rebuilt = RunCascade(bot_.ctx, settings, Utf8ToCp(line));
        EXPECT_EQ(Cp1251ToUtf8(followed.reply), Cp1251ToUtf8(rebuilt.reply)) << line;
        EXPECT_EQ(followed.retry, rebuilt.retry) << line;
        EXPECT_EQ(followed.retryLine, rebuilt.retryLine) << line;
    }
    bot_.history.clear();
    EXPECT_EQ(Cp1251ToUtf8(Ask("Люблю рыбалку.").reply), "Клюёт?");
}

// The last word of a sentence-index entry is its pair number, so a number
// among the main words counts for the entries of that pair, once per entry
// even when the sentence holds the number too, and for no other entry.
TEST_F(EngineRetries, NumbersMeetTheEntriesOfTheirPair) {
    SKIP_WITHOUT(Retry::WordForms);
    Bot bot = SmallBot();
    bot.ctx.retries = &state_;
    const std::string cue = Utf8ToCp("Мне 4 года.");
    bot.mind.AppendPair(PairKind::Plain, cue, Utf8ToCp("Большой уже."));
    bot.mind.AddIndexEntries(cue, 4);
    ExpectTurns(bot, {
                         {"Собаку 2.", "Собаки верные.", Strategy::MainWords, Retry::WordForms},
                         {"Собаку 3.", "Давай о другом.", Strategy::Escapes, Retry::None},
                         {"Годами 4.", "Большой уже.", Strategy::MainWords, Retry::WordForms},
                         {"Кошки 4.", "Давай о другом.", Strategy::Escapes, Retry::None},
                     });
}

// The spelling retry prefers the more frequent of two near words and, among
// equals, the one the knowledge base held first: a round cue of the loaded
// file comes before a plain cue appended later, though the word list is read
// only when a typo first needs it.
TEST_F(EngineRetries, EqualNearWordsGoByTheOrderTheyCameIn) {
    SKIP_WITHOUT(Retry::Spelling);
    Bot bot = SmallBot();
    // (A round cue's last word counts only before a mark.)
    bot.mind.AppendPair(PairKind::Round, Utf8ToCp("слон."), Utf8ToCp("Слоны большие."));
    bot.ctx.retries = &state_;
    const SettingsStore settings(dir_ / "tn3.ini");
    // Short words only: the spelling retry runs without reading its list.
    EXPECT_EQ(RunCascade(bot.ctx, settings, Utf8ToCp("Ну да.")).strategy, Strategy::Escapes);
    const std::string cue = Utf8ToCp("Слог милый.");
    bot.mind.AppendPair(PairKind::Plain, cue, Utf8ToCp("Ударный."));
    bot.mind.AddIndexEntries(cue, static_cast<int>(bot.mind.cues().size()) - 1);
    bot.history.clear();
    const CascadeResult r = RunCascade(bot.ctx, settings, Utf8ToCp("Слоп милый."));
    EXPECT_EQ(r.retry, Retry::Spelling);
    EXPECT_EQ(Cp1251ToUtf8(r.retryLine), "Слон милый.");
    EXPECT_EQ(Cp1251ToUtf8(r.reply), "Слоны большие.");
}

TEST_F(EngineRetries, WithoutTheDictionaryTheSpellingRetryIsSkipped) {
    SpellDictionary missing(dir_ / "none.aff", dir_ / "none.dic");
    RetryState state(missing);
    bot_.ctx.retries = &state;
    const CascadeResult r = Ask("Превет.");
    EXPECT_EQ(r.strategy, Strategy::Escapes);
    EXPECT_FALSE(missing.Available());
}

TEST_F(EngineRetries, ExplanationNamesTheRetryAndTheChangedLine) {
    const struct {
        const char* line;
        Retry retry;  // the retry that answers
        std::vector<const char*> snippets;
    } cases[] = {
        {"Rfr ltkf&.",
         Retry::Layout,
         {"retry: layout, the line read as \"Как дела?\"",
          "the whole line \"Как дела?\" equals the plain cue of at 1"}},
        {"Что с погодой?",
         Retry::WordForms,
         {"retry: word forms", "key-words rule", "the round cue \"погода?\" (at 0)",
          "shared: \"погод\""}},
        {"Превет.",
         Retry::Spelling,
         {"retry: spelling, the line read as \"Привет.\"", "plain cue of at 0"}},
    };
    std::string leftOut;
    for (const auto& c : cases) {
        if (const char* why = WhyUnavailable(c.retry)) {
            leftOut += std::string(c.line) + " (" + why + ") ";
            continue;
        }
        bot_.history.clear();
        const std::string line = Utf8ToCp(c.line);
        const CascadeResult r = Ask(c.line);
        const std::string text = ExplainedAt(bot_.mind, line, r);
        for (const char* s : c.snippets) {
            EXPECT_NE(text.find(s), std::string::npos) << "missing: " << s << "\n" << text;
        }
    }
    if (!leftOut.empty())
        GTEST_SKIP() << "left out: " << leftOut;
}

// Records written with ё and with е, for every strategy that compares words
// or lines.
Bot YoBot() {
    return Bot{
        " <IGNORED>",      "ещё",          " <QUESTION>", "почём",       " <ESCAPE>",
        "Давай о другом.", "Всё?",         "Всё.",        "Где живешь?", "В Москве.",
        " [Все хорошо.]",  "Рад за тебя.", " (ёлка?)",    "Зелёная.",    " (почем?)",
        "Недорого.",       " |ёжик|",      "Колючий.",    " {ещё!}",     "Ещё как!",
    };
}

TEST_F(EngineRetries, YoAndYeAreOneLetterForMatching) {
    const struct {
        const char* line;
        const char* answer;  // the record's own text, ё and all
        Strategy strategy;
        bool asWritten;  // the line writes ё and е as the record does
    } cases[] = {
        {"Всё?", "Всё.", Strategy::Entires, true},
        {"Все?", "Всё.", Strategy::Entires, false},
        {"ВСЕ?", "", Strategy::Escapes, false},  // whole lines keep their case
        {"Ну. Всё хорошо.", "Рад за тебя.", Strategy::Sentences, false},
        {"А где живёшь?", "В Москве.", Strategy::MainWords, false},
        {"А где живут?", "", Strategy::Escapes, true},
        {"Какая елка?", "Зелёная.", Strategy::KeyWords, false},
        {"Какая ёлка?", "Зелёная.", Strategy::KeyWords, true},
        {"Почём?", "Недорого.", Strategy::KeyWords, false},  // a question word with ё
        {"Ежики.", "Колючий.", Strategy::Stems, false},
        {"Еще!", "Ещё как!", Strategy::SpecWords, false},  // an ignored word with ё
        {"ЕЩЁ!", "Ещё как!", Strategy::SpecWords, true},
    };
    const std::string on = "[Search]\nSentences=1\nStems=1\n";
    // Everything new at 0: only lines written as the records are answered.
    const std::string off = on + "FoldYo=0\nFixLayout=0\nMorphology=0\nSpelling=0\n";
    Bot yo = YoBot();
    yo.ctx.retries = &state_;
    // The same Mind's indexes follow the setting back and forth.
    for (const std::string* ini : {&on, &off, &on}) {
        WriteIni(*ini);
        const SettingsStore settings(dir_ / "tn3.ini");
        for (const auto& c : cases) {
            yo.history.clear();
            const bool folding = ini == &on;
            const CascadeResult r = RunCascade(yo.ctx, settings, Utf8ToCp(c.line));
            const bool answered = *c.answer != '\0' && (folding || c.asWritten);
            EXPECT_EQ(Cp1251ToUtf8(r.reply), answered ? c.answer : "Давай о другом.")
                << c.line << (folding ? "" : " with FoldYo=0");
            EXPECT_EQ(r.strategy, answered ? c.strategy : Strategy::Escapes) << c.line;
            EXPECT_EQ(r.retry, Retry::None) << c.line;
        }
    }
}

TEST_F(EngineRetries, TaughtPairsAndRetriesReadYoAsYe) {
    SKIP_WITHOUT(Retry::WordForms);
    SKIP_WITHOUT(Retry::Spelling);
    Bot yo = YoBot();
    yo.ctx.retries = &state_;
    yo.Teach("Ты живёшь один?", "С котом.");
    ExpectTurns(yo, {
                        // Two shared main words only when живёшь and живешь are one word.
                        {"Живешь один?", "С котом.", Strategy::Trained, Retry::None},
                        // Latin layout: "Dct?" is "Все?".
                        {"Dct?", "Всё.", Strategy::Entires, Retry::Layout},
                        {"Vsyo?", "Всё.", Strategy::Entires, Retry::Translit},
                        // A typo in a word whose record writes ё.
                        {"Какая еока?", "Зелёная.", Strategy::KeyWords, Retry::Spelling},
                    });
    // With FoldYo=0 the taught pair needs the line as it was taught.
    WriteIni("[Search]\nFoldYo=0\nMorphology=0\nSpelling=0\n");
    yo.history.clear();
    const SettingsStore settings(dir_ / "tn3.ini");
    EXPECT_EQ(RunCascade(yo.ctx, settings, Utf8ToCp("Живешь один?")).strategy, Strategy::Escapes);
    yo.history.clear();
    EXPECT_EQ(RunCascade(yo.ctx, settings, Utf8ToCp("Живёшь один?")).strategy, Strategy::Trained);
}

TEST(EngineRetryReadings, LayoutAndTranslitTables) {
    const struct {
        const char* in;
        const char* layout;
        const char* translit;
    } cases[] = {
        {"Ghbdtn.", "Привет.", "Гхбдтн."},
        {"Rfr ltkf&.", "Как дела?", "Рфр лткф&."},
        {"Ghbdtn? rfr ltkf/.", "Привет, как дела.", "Гхбдтн? рфр лткф/."},
        {"Z k.,k. nt,z!", "Я люблю тебя!", "З к.,к. нт,з!"},
        {"Shchi i kasha.", "Ырсрш ш лфырф.", "Щи и каша."},
        {"moy drug, eto zhizn'.", "ьщн вкгпб уещ яршятэ.", "мой друг, это жизнь."},
        {"ty gde? yolka, chasy, yug, tsar', kheh, xw.", nullptr,
         "ты где? ёлка, часы, юг, царь, хех, ксв."},
        {"e'to s''el.", nullptr, "это съел."},
        {"chto delaesh? mne nravitsya, govorish', shest.", nullptr,
         "что делаешь? мне нравится, говоришь, шест."},
    };
    for (const auto& c : cases) {
        if (c.layout) {
            EXPECT_EQ(Cp1251ToUtf8(LayoutReading(Utf8ToCp(c.in))), c.layout) << c.in;
        }
        EXPECT_EQ(Cp1251ToUtf8(TranslitToCyrillic(Utf8ToCp(c.in))), c.translit) << c.in;
    }
    EXPECT_TRUE(IsLatinLine("Ok."));
    EXPECT_FALSE(IsLatinLine(Utf8ToCp("Ok, привет.")));
    EXPECT_FALSE(IsLatinLine("123 ?!"));
}

TEST(EngineRetryWords, Stems) {
    SKIP_WITHOUT(Retry::WordForms);
    Stemmer stemmer;
    const std::pair<const char*, const char*> same[] = {
        {"собаку", "собакой"}, {"работа", "работе"}, {"ещё", "еще"}, {"живёшь", "живешь"}};
    for (const auto& [a, b] : same) {
        EXPECT_EQ(stemmer.Stem(Utf8ToCp(a)), stemmer.Stem(Utf8ToCp(b))) << a << " " << b;
    }
    EXPECT_NE(stemmer.Stem(Utf8ToCp("кот")), stemmer.Stem(Utf8ToCp("кит")));
    EXPECT_EQ(stemmer.Stem(""), "");
}

TEST(EngineRetryWords, NearWords) {
    NearWords words;
    for (const char* w : {"привет", "пока", "работаешь", "собака", "кошка", "кошку", "кошку"}) {
        words.Add(Utf8ToCp(w));
    }
    const std::pair<const char*, const char*> nearest[] = {
        {"превет", "привет"},
        {"првет", "привет"},
        {"прривет", "привет"},
        {"рпивет", "привет"},
        {"работаеш", "работаешь"},
        {"кошки", "кошку"},  // two held words one edit away: the more frequent
        {"привет", ""},      // a held word is not near itself
        {"пвиреет", ""},
        {"", ""},
    };
    for (const auto& [typo, held] : nearest) {
        EXPECT_EQ(Cp1251ToUtf8(words.Nearest(Utf8ToCp(typo))), held) << typo;
    }
    EXPECT_TRUE(words.Holds(Utf8ToCp("пока")));
    EXPECT_FALSE(words.Holds(Utf8ToCp("пок")));
}

// Enough words for the tables to grow many times: each typo still finds its
// one word (no other is one edit away), and the held words stay held.
TEST(EngineRetryWords, NearWordsOfAManyWordList) {
    NearWords words;
    auto word = [](int i, const char* first) { return Utf8ToCp(first) + std::to_string(i); };
    for (int i = 1000; i < 3000; ++i) {
        words.Add(word(i, "кот"));
    }
    for (int i = 1000; i < 3000; i += 97) {
        EXPECT_EQ(words.Nearest(word(i, "жот")), word(i, "кот")) << i;
        EXPECT_EQ(words.Nearest(word(i, "от")), word(i, "кот")) << i;
        EXPECT_TRUE(words.Holds(word(i, "кот"))) << i;
    }
    EXPECT_EQ(words.Nearest(word(3000, "жот")), "");
}

}  // namespace
}  // namespace tn3::testing
