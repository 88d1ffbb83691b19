// The nine strategies on small knowledge bases: tables of (line, answer).
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine_bot.h"

namespace tn3::testing {
namespace {

// Asks the bot each table line through the given strategy and compares the answer; an empty
// expected string means no answer. SCOPED_TRACE tags any failure in the loop with its line, so a
// failing row of a table names itself.
void ExpectAnswers(Bot& bot, StrategyFn search, std::initializer_list<LineCase> cases) {
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(bot.Ask(search, c.line), c.expected);
    }
}

// Bot lines alternate cue and answer. A change of case, a different mark, an added smile or a
// trailing blank each make the line miss, so only the exact cue answers.
TEST(EngineEntires, WholeLineByteForByte) {
    Bot bot{"Привет.", "Здравствуй!", "Как дела?", "Хорошо."};
    ExpectAnswers(bot, SearchEntires,
                  {
                      {"Привет.", "Здравствуй!"},
                      {"привет.", ""},
                      {"Привет!", ""},
                      {"Привет :).", ""},
                      {"Привет. ", ""},
                      {"Как дела?", "Хорошо."},
                  });
}

// Two pairs share one cue. The strategy skips any answer already in the history and returns the
// next pair, with its pair number as the record.
TEST(EngineEntires, RefusalWalksAlternativesInOrder) {
    Bot bot{"Как дела?", "Хорошо.", "Как дела?", "Нормально."};
    const std::string line = Utf8ToCp("Как дела?");

    Match first = SearchEntires(bot.ctx, line);
    EXPECT_EQ(first.answer, Utf8ToCp("Хорошо."));
    EXPECT_EQ(first.record, 0);
    // Pushing the answer onto the history stands for it having been said, so the next call must
    // pass over pair 0.
    bot.history.push_back(first.answer);

    Match second = SearchEntires(bot.ctx, line);
    EXPECT_EQ(second.answer, Utf8ToCp("Нормально."));
    EXPECT_EQ(second.record, 1);
    bot.history.push_back(second.answer);

    // Both answers are in the history, so there is no answer and the record is -1.
    Match third = SearchEntires(bot.ctx, line);
    EXPECT_EQ(third.answer, "");
    EXPECT_EQ(third.record, -1);

    // A fallback empties the history: the first alternative comes again.
    bot.history.clear();
    EXPECT_EQ(SearchEntires(bot.ctx, line).answer, Utf8ToCp("Хорошо."));

    // An answer shown with a smile echoed after it is not the same string.
    bot.Said("Хорошо. :)");
    EXPECT_EQ(SearchEntires(bot.ctx, line).answer, Utf8ToCp("Хорошо."));
}

// Square cues are matched against each sentence of the line, the last sentence first. "Ну. Как
// дела?" therefore answers from the "Как дела?" pair, and the reversed line answers from "Ну.".
TEST(EngineSentences, SquareCuesAgainstSentencesLastFirst) {
    Bot bot{" [Ну.]", "И?", " [Как дела?]", "Отлично.", " [Пока]", "Без знака."};
    ExpectAnswers(bot, SearchSentences,
                  {
                      {"Ну. Как дела?", "Отлично."},
                      {"Как дела? Ну.", "И?"},
                      {"Привет. Как дела ?", ""},  // the blank before the mark stays
                      {"   Ну.", "И?"},            // leading blanks of a sentence go
                      {"Пока.", ""},               // a square cue without its mark never matches
                      {"Пока", ""},
                      {"Ну", ""},
                  });

    // Once "Отлично." is in the history, the last sentence is refused and the earlier sentence
    // "Ну." answers, giving record 0.
    bot.Said("Отлично.");
    EXPECT_EQ(bot.Ask(SearchSentences, "Ну. Как дела?"), "И?");
    Match m = SearchSentences(bot.ctx, Utf8ToCp("Ну. Как дела?"));
    EXPECT_EQ(m.record, 0);
}

// A " <IGNORED>" line makes the line after it an ignored word, here "а" and "ты". With the bot's
// wordsMin, one shared main word is too few. "А как дела у тебя?" shares "как" and "дела" with the
// first pair, which is two, and both lines are questions.
TEST(EngineMainWords, SharedMainWordsOfTheSameKind) {
    Bot bot{
        " <IGNORED>",   "а",       " <IGNORED>",   "ты",         "Как твои дела?", "Хорошо.",
        "Да, конечно.", "Ну вот.", "Как не дела?", "Отрицание.",
    };
    ExpectAnswers(bot, SearchMainWords,
                  {
                      {"А как дела у тебя?", "Хорошо."},
                      {"Как дела.", ""},                     // a statement against a question
                      {"Ты как?", ""},                       // one main word, below wordsMin
                      {"Да да да.", "Ну вот."},              // main words counted with repetition
                      {"Как дела не очень?", "Отрицание."},  // "не" on both sides
                      {"Как 0?", "Хорошо."},  // the pair number counts as a shared word
                      {"Просто так.", ""},
                      {"как дела", ""},  // no mark: no sentence at all
                  });
}

// The last sentence "Какая погода?" is tried first and shares "какая" and "погода" with pair 1.
// Once that answer is refused, the statement "Мой друг пришёл." shares "мой" and "друг" with pair
// 0.
TEST(EngineMainWords, RecordIsPairNumberAndLastSentenceFirst) {
    Bot bot{"Привет, мой друг.", "Привет!", "Какая сегодня погода?", "Солнечно."};
    Match m = SearchMainWords(bot.ctx, Utf8ToCp("Мой друг пришёл. Какая погода?"));
    EXPECT_EQ(m.answer, Utf8ToCp("Солнечно."));
    EXPECT_EQ(m.record, 1);

    bot.Said("Солнечно.");
    m = SearchMainWords(bot.ctx, Utf8ToCp("Мой друг пришёл. Какая погода?"));
    EXPECT_EQ(m.answer, Utf8ToCp("Привет!"));
    EXPECT_EQ(m.record, 0);
}

// With wordsMin 3, the two shared words of the first line are too few, while "Как твои дела?"
// shares three. With wordsMin 1, a single shared word such as "дела" is enough.
TEST(EngineMainWords, WordsMinIsTheThreshold) {
    Bot bot{"Как твои дела?", "Хорошо."};
    bot.ctx.wordsMin = 3;
    EXPECT_EQ(bot.Ask(SearchMainWords, "А как дела у тебя?"), "");
    EXPECT_EQ(bot.Ask(SearchMainWords, "Как твои дела?"), "Хорошо.");
    bot.ctx.wordsMin = 1;
    EXPECT_EQ(bot.Ask(SearchMainWords, "Дела?"), "Хорошо.");
}

// Index entries naming pair numbers 7, -1 and INT_MAX point at no existing pair, because only pair
// 0 is appended. The lookup skips them rather than answering, until an entry for pair 0 is added.
TEST(EngineMainWords, IndexEntryNamingNoPairIsSkipped) {
    Bot bot{};
    bot.mind.AddIndexEntries(Utf8ToCp("Как дела?"), 7);   // no pair 7
    bot.mind.AddIndexEntries(Utf8ToCp("Как дела?"), -1);  // "-1" reads as a negative number
    bot.mind.AddIndexEntries(Utf8ToCp("Как дела?"), INT_MAX);
    bot.mind.AppendPair(PairKind::Plain, Utf8ToCp("Как дела?"), Utf8ToCp("Хорошо."));
    EXPECT_EQ(bot.Ask(SearchMainWords, "Как дела?"), "");
    bot.mind.AddIndexEntries(Utf8ToCp("Как дела?"), 0);
    EXPECT_EQ(bot.Ask(SearchMainWords, "Как дела?"), "Хорошо.");
}

// Taught pairs need a question with at least wordsMin main words. A refused line leaves the
// history empty, while a match adds its answer to the history twice.
TEST(EngineTrained, TaughtPairsAnswerAndEnterTheHistoryTwice) {
    Bot bot{};
    bot.Teach("Как дела?", "Хорошо, спасибо.");
    ExpectAnswers(bot, SearchTrained,
                  {
                      {"Как дела.", ""},  // a statement
                      {"Дела?", ""},      // one main word
                  });
    EXPECT_TRUE(bot.history.empty());

    Match m = SearchTrained(bot.ctx, Utf8ToCp("Как твои дела?"));
    EXPECT_EQ(m.answer, Utf8ToCp("Хорошо, спасибо."));
    EXPECT_EQ(m.record, 0);
    EXPECT_EQ(bot.history, (StringList{m.answer, m.answer}));

    // Asked again at once: refused, and the history is left alone.
    EXPECT_EQ(bot.Ask(SearchTrained, "Как твои дела?"), "");
    EXPECT_EQ(bot.history.size(), 2u);
}

// A taught cue with a leading blank never matches. Each sentence of a two-sentence cue counts on
// its own: "Как дела?" matches the second sentence of pair 1, and "Мой друг!" matches "мой" and
// "друг" of its first.
TEST(EngineTrained, CueWithLeadingBlankNeverAnswersAndCueSentencesCount) {
    Bot bot{};
    bot.Teach(" Как дела?", "Никогда.");
    bot.Teach("Привет, мой друг. Как дела?", "Рад тебя видеть.");
    Match m = SearchTrained(bot.ctx, Utf8ToCp("Как дела?"));
    EXPECT_EQ(m.answer, Utf8ToCp("Рад тебя видеть."));
    EXPECT_EQ(m.record, 1);

    // Clearing is needed because pair 1's answer was just added to the history and would otherwise
    // be refused.
    bot.history.clear();
    EXPECT_EQ(bot.Ask(SearchTrained, "Мой друг!"), "Рад тебя видеть.");

    Bot blankOnly{};
    blankOnly.Teach(" Как дела?", "Никогда.");
    EXPECT_EQ(blankOnly.Ask(SearchTrained, "Как дела?"), "");
    EXPECT_TRUE(blankOnly.history.empty());
}

// With "как" ignored, "Как дела?" keeps only "дела", one word below the default threshold.
// Lowering wordsMin to 1 lets it answer.
TEST(EngineTrained, IgnoredWordsDoNotCount) {
    Bot bot{" <IGNORED>", "как"};
    bot.Teach("Как дела?", "Хорошо.");
    EXPECT_EQ(bot.Ask(SearchTrained, "Как дела?"), "");
    bot.ctx.wordsMin = 1;
    EXPECT_EQ(bot.Ask(SearchTrained, "Как дела?"), "Хорошо.");
}

// Every word of a parenthesis cue must appear in a single sentence of the same kind as the cue. A
// statement or a question holding "не" is another kind. Sentences are tried last first, so the
// question wins over the greeting.
TEST(EngineKeyWords, EveryCueWordInOneSentenceOfTheSameKind) {
    Bot bot{" (погода?)", "Дождь.", " (привет.)", "Привет!"};
    ExpectAnswers(bot, SearchKeyWords,
                  {
                      {"Какая сегодня погода?", "Дождь."},
                      {"Погода хорошая.", ""},              // a statement
                      {"Погода не та?", ""},                // negated question
                      {"Привет. Какая погода?", "Дождь."},  // the question is tried first
                      {"Какая погода? Привет.", "Привет!"},
                  });
    // With "Дождь." said, the question's pair is refused and the earlier sentence "Привет."
    // answers.
    bot.Said("Дождь.");
    EXPECT_EQ(bot.Ask(SearchKeyWords, "Привет. Какая погода?"), "Привет!");
}

// "какая" is made a question word. A question holding it falls into another kind that matches the
// "(какая погода?)" cue, while "Сегодня погода?" stays a plain question and matches "(погода?)".
TEST(EngineKeyWords, QuestionWordsMakeKindThree) {
    Bot bot{" <QUESTION>", "какая", " (погода?)", "Дождь.", " (какая погода?)", "Солнце."};
    ExpectAnswers(bot, SearchKeyWords,
                  {
                      {"Какая сегодня погода?", "Солнце."},
                      {"Сегодня погода?", "Дождь."},
                  });
}

// Per the test's name, a cue with no closing mark has no word and matches every statement.
// Exclamations count as statements here, while questions and lines holding "не" do not.
TEST(EngineKeyWords, CueWithoutMarkHasNoWordAndMatchesEveryStatement) {
    Bot bot{" (погода)", "Всегда."};
    ExpectAnswers(bot, SearchKeyWords,
                  {
                      {"Что угодно.", "Всегда."},
                      {"Совсем другое!", "Всегда."},
                      {"Что угодно?", ""},
                      {"Не то.", ""},
                  });
}

// Stems between bars are searched as substrings of the lower-cased sentence, so "кот" is found
// inside "который". All stems of one cue must fall in the same sentence, and splitting "погода"
// with a blank loses the stem.
TEST(EngineStems, StemsInsideWordsAnyKind) {
    Bot bot{" |погод|", "Дождь.", " |кот пёс|", "Гав."};
    ExpectAnswers(bot, SearchStems,
                  {
                      {"Какая погода?", "Дождь."},
                      {"О погоде.", "Дождь."},
                      {"Непогода!", "Дождь."},
                      {"Пого да.", ""},
                      {"Который пёс?", "Гав."},
                      {"КОТОРЫЙ ПЁС?", "Гав."},  // the sentence is lower-cased, Ё included
                      {"Кот.", ""},
                      {"Пёс. Кот.", ""},  // stems must share one sentence
                  });
}

// A bar cue with no stems matches any sentence of any kind. Once the first answer is said, the
// second empty cue answers. A line with no mark has no sentence, so nothing answers.
TEST(EngineStems, CueWithoutStemsMatchesEverySentence) {
    Bot bot{" |", "Всё подряд.", " ||", "И это."};
    EXPECT_EQ(bot.Ask(SearchStems, "Что угодно?"), "Всё подряд.");
    bot.Said("Всё подряд.");
    EXPECT_EQ(bot.Ask(SearchStems, "Не то!"), "И это.");
    EXPECT_EQ(bot.Ask(SearchStems, "Без знака"), "");  // no sentence
}

// The special word "привет" is taken from the ignored list, and the brace cue also fixes the kind.
// "Привет?" is a question and does not match, and "Здравствуй!" lacks the word.
TEST(EngineSpecWords, SpecialWordsOfTheSameKind) {
    Bot bot{" <IGNORED>", "привет", " {привет!}", "Привет, привет!"};
    ExpectAnswers(bot, SearchSpecWords,
                  {
                      {"Ну привет!", "Привет, привет!"},
                      {"Привет?", ""},
                      {"Здравствуй!", ""},
                  });
}

TEST(EngineSpecWords, SpecialWordsTriedInSentenceOrder) {
    // "я" comes before "ты" in the sentence, so a cue holding "я" wins even
    // though the cue holding "ты" stands first in the array.
    Bot bot{" <IGNORED>", "ты", " <IGNORED>", "я", " {а ты?}", "А что я?", " {и я?}", "И ты тоже."};
    // The record is 1, the index of the "{и я?}" pair among the pairs.
    Match m = SearchSpecWords(bot.ctx, Utf8ToCp("Я знаю, а ты?"));
    EXPECT_EQ(m.answer, Utf8ToCp("И ты тоже."));
    EXPECT_EQ(m.record, 1);

    // With that answer refused, the cue holding "ты" answers next.
    bot.Said("И ты тоже.");
    EXPECT_EQ(bot.Ask(SearchSpecWords, "Я знаю, а ты?"), "А что я?");

    // A brace cue without a closing mark loses its last word and is a statement.
    Bot unclosed{" <IGNORED>", "ты", " {а ты}", "Никогда."};
    ExpectAnswers(unclosed, SearchSpecWords, {{"А ты.", ""}, {"А ты?", ""}});
}

// Escapes and initials return the first line of their kind that is not in the history, with its
// index among those lines as the record. Once all of them are said, the answer is empty. A bot
// with none also answers nothing.
TEST(EngineEscapesInitials, FirstLineNotYetSaid) {
    Bot bot{" <ESCAPE>", "Давай о другом.", " <ESCAPE>", "Не знаю.", " <INITIAL>", "Привет!"};
    EXPECT_EQ(bot.Ask(SearchEscapes, "Что-то."), "Давай о другом.");
    bot.Said("Давай о другом.");
    Match m = SearchEscapes(bot.ctx, Utf8ToCp("Что-то."));
    EXPECT_EQ(m.answer, Utf8ToCp("Не знаю."));
    EXPECT_EQ(m.record, 1);
    bot.Said("Не знаю.");
    EXPECT_EQ(bot.Ask(SearchEscapes, "Что-то."), "");
    EXPECT_EQ(bot.Ask(SearchInitials, "Что-то."), "Привет!");
    bot.Said("Привет!");
    EXPECT_EQ(bot.Ask(SearchInitials, "Что-то."), "");

    // Shown with a smile echoed after it, a line is in the history as another string.
    bot.history = {Utf8ToCp("Давай о другом. :)")};
    EXPECT_EQ(bot.Ask(SearchEscapes, "Что-то."), "Давай о другом.");

    Bot empty{};
    EXPECT_EQ(empty.Ask(SearchEscapes, "Что-то."), "");
    EXPECT_EQ(empty.Ask(SearchInitials, "Что-то."), "");
}

// Leading digits are read with an optional sign, anything after them is ignored, and no digits
// gives 0. Values past the int range clamp to INT_MAX or INT_MIN.
TEST(EngineHelpers, PairNumberOfReadsLikeAtoi) {
    struct Case {
        const char* word;
        int expected;
    };
    for (const Case& c :
         {Case{"12", 12}, Case{"0", 0}, Case{"", 0}, Case{"abc", 0}, Case{"12abc", 12},
          Case{"-3", -3}, Case{"007", 7}, Case{"99999999999999999999", INT_MAX},
          Case{"-99999999999999999999", INT_MIN}}) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(PairNumberOf(c.word), c.expected);
    }
}

// Each stem found anywhere in the lower-cased text counts once per listed stem, repeats included.
// The stems themselves are not lower-cased, so "Кот" never matches.
TEST(EngineHelpers, CountStemsOnLowerCasedText) {
    EXPECT_EQ(CountStems({Utf8ToCp("погод")}, Utf8ToCp("Непогода!")), 1);
    EXPECT_EQ(CountStems({Utf8ToCp("погод")}, Utf8ToCp("ПОГОДА")), 1);
    EXPECT_EQ(CountStems({Utf8ToCp("кот"), Utf8ToCp("пёс")}, Utf8ToCp("Который ПЁС?")), 2);
    EXPECT_EQ(CountStems({Utf8ToCp("кот"), Utf8ToCp("кот")}, Utf8ToCp("кот")), 2);
    EXPECT_EQ(CountStems({Utf8ToCp("Кот")}, Utf8ToCp("Кот")), 0);  // stems are compared as stored
    EXPECT_EQ(CountStems({}, Utf8ToCp("что угодно")), 0);
}

// Lines no user should type still get an answer or nothing, never a crash.
TEST(EngineStrategies, HostileLinesDoNotCrash) {
    Bot bot{" <IGNORED>",   "а",        " <QUESTION>",  "как",   "Как дела?",  "Хорошо.",
            " [Как дела?]", "Квадрат.", " (как дела?)", "Круг.", " |дел|",     "Черта.",
            " {а?}",        "Скобка.",  " <ESCAPE>",    "Уход.", " <INITIAL>", "Привет."};
    bot.Teach("Как дела?", "Учёба.");

    // Repeated words exceed 100000 bytes, with "?! " added whenever the length is a multiple of 7.
    // This gives sentences of varied kinds, and the final "?" closes the last one.
    std::string longWords;
    while (longWords.size() < 100000) {
        longWords += Utf8ToCp("а как дела у тебя сегодня ");
        if (longWords.size() % 7 == 0) {
            longWords += "?! ";
        }
    }
    longWords += "?";
    std::string allBytes;
    for (int round = 0; round < 400; ++round) {
        for (int b = 1; b < 256; ++b) {
            allBytes += static_cast<char>(b);
        }
    }
    std::string controls("\x01\x02\t\r\n\x1b\x7f", 7);
    controls += std::string(1, '\0') + Utf8ToCp("как дела") + std::string(1, '\0') + "?";
    const std::string oneLongWord = std::string(100000, static_cast<char>(0xE0)) + ".";
    const std::string manyMarks(100000, '?');

    for (StrategyFn search :
         {SearchEntires, SearchSentences, SearchMainWords, SearchTrained, SearchKeyWords,
          SearchStems, SearchSpecWords, SearchEscapes, SearchInitials}) {
        for (const std::string& line : {longWords, allBytes, controls, oneLongWord, manyMarks}) {
            // The history is cleared before each call, so an answer from an earlier call cannot
            // cause a refusal.
            bot.history.clear();
            Match m = search(bot.ctx, line);
            // Whatever the input, a strategy either answers with a pair's record or returns an
            // empty answer with -1.
            EXPECT_EQ(m.answer.empty(), m.record == -1);
        }
    }
    bot.history.clear();
    // The last sentence of the long line is a question holding "как" and "дела", so the
    // parenthesis cue "(как дела?)" answers.
    EXPECT_EQ(SearchKeyWords(bot.ctx, longWords).answer, Utf8ToCp("Круг."));
    EXPECT_EQ(SearchStems(bot.ctx, allBytes).answer, "");
    // The NUL bytes inside the string do not end the line. "как дела" followed by "?" still shares
    // two main words with pair 0.
    EXPECT_EQ(SearchMainWords(bot.ctx, controls).answer, Utf8ToCp("Хорошо."));
}

}  // namespace
}  // namespace tn3::testing
