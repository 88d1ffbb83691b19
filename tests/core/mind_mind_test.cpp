// The knowledge base in memory: pair lookup, index entries, stirring.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "mind/mind.h"
#include "text/cp1251.h"
#include "text/matching.h"

namespace tn3 {
namespace {

constexpr PairKind kAllPairKinds[] = {PairKind::Plain, PairKind::Round, PairKind::Bar,
                                      PairKind::Brace, PairKind::Square};
constexpr ListKind kAllListKinds[] = {ListKind::Questions, ListKind::Ignored, ListKind::Escapes,
                                      ListKind::Thoughts, ListKind::Initials};

TEST(MindFindPair, GivesTheLastPositionOfARepeatedPair) {
    Mind mind;
    EXPECT_EQ(mind.FindPair(PairKind::Plain, "a", "b"), -1);  // empty arrays
    mind.AppendPair(PairKind::Plain, "a", "b");
    mind.AppendPair(PairKind::Plain, "a", "c");
    mind.AppendPair(PairKind::Plain, "a", "b");
    mind.AppendPair(PairKind::Plain, "x", "y");
    EXPECT_EQ(mind.FindPair(PairKind::Plain, "a", "b"), 2);
    EXPECT_EQ(mind.FindPair(PairKind::Plain, "a", "c"), 1);
    EXPECT_EQ(mind.FindPair(PairKind::Plain, "a", "y"), -1);  // cue and answer of different pairs
    EXPECT_EQ(mind.FindPair(PairKind::Round, "a", "b"), -1);  // kinds are apart
    // Appends after the first lookup move the answer on.
    mind.AppendPair(PairKind::Plain, "a", "b");
    EXPECT_EQ(mind.FindPair(PairKind::Plain, "a", "b"), 4);
    // Byte-exact: case and blanks count.
    EXPECT_EQ(mind.FindPair(PairKind::Plain, "A", "b"), -1);
    EXPECT_EQ(mind.FindPair(PairKind::Plain, "a ", "b"), -1);
}

// Random appends, stirs, clears and lookups over a tiny alphabet (so pairs
// repeat often): every answer must be the plain linear scan's.
TEST(MindFindPair, HashLookupsAgreeWithLinearScansThroughEveryOperation) {
    std::mt19937 rng(12345);
    const std::vector<std::string> words = {"", "a", "b", "ab", "ba", Cp("да"), Cp("Да")};
    auto pick = [&] { return words[rng() % words.size()]; };
    Mind mind;
    for (int step = 0; step < 4000; ++step) {
        const PairKind pk = kAllPairKinds[rng() % 5];
        const ListKind lk = kAllListKinds[rng() % 5];
        const unsigned op = rng() % 100;
        if (op < 25) {
            mind.AppendPair(pk, pick(), pick());
        } else if (op < 35) {
            mind.AppendToList(lk, pick());
        } else if (op < 50) {
            const std::string c = pick(), a = pick();
            const int before = FindPair(c, a, mind.Cues(pk), mind.Answers(pk));
            const std::size_t size = mind.Cues(pk).size();
            ASSERT_EQ(mind.AppendPairIfNew(pk, c, a), before == -1) << "step " << step;
            ASSERT_EQ(mind.Cues(pk).size(), size + (before == -1 ? 1 : 0));
        } else if (op < 60) {
            const std::string e = pick();
            const bool known = FindExact(e, mind.List(lk)) != -1;
            ASSERT_EQ(mind.AppendToListIfNew(lk, e), !known) << "step " << step;
        } else if (op < 63) {
            mind.Stir();
        } else if (op == 63) {
            mind.ClearMind();
        } else if (op < 82) {
            const std::string c = pick(), a = pick();
            ASSERT_EQ(mind.FindPair(pk, c, a), FindPair(c, a, mind.Cues(pk), mind.Answers(pk)))
                << "step " << step;
        } else {
            const std::string e = pick();
            ASSERT_EQ(mind.ListContains(lk, e), FindExact(e, mind.List(lk)) != -1)
                << "step " << step;
        }
    }
}

TEST(MindClear, EmptiesAllSixteenArrays) {
    Mind mind;
    for (PairKind k : kAllPairKinds) {
        mind.AppendPair(k, "c", "a");
    }
    for (ListKind k : kAllListKinds) {
        mind.AppendToList(k, "e");
    }
    mind.AddIndexEntries("x.", 0);
    EXPECT_EQ(mind.RecordCount(), 10u);
    ASSERT_TRUE(mind.ListContains(ListKind::Thoughts, "e"));
    mind.ClearMind();
    EXPECT_EQ(mind.RecordCount(), 0u);
    EXPECT_TRUE(mind.sentenceIndex().empty());
    EXPECT_FALSE(mind.ListContains(ListKind::Thoughts, "e"));
    EXPECT_EQ(mind.FindPair(PairKind::Plain, "c", "a"), -1);
}

TEST(MindIndexEntries, NumberGoesBeforeTheMarkLastSentenceFirst) {
    EXPECT_EQ(MakeIndexEntry("Hi.", 7), "Hi 7.");
    EXPECT_EQ(MakeIndexEntry("a?", 0), "a 0?");

    struct Case {
        const char* cue;
        int number;
        std::vector<const char*> entries;
    };
    const Case cases[] = {
        {"Привет. Как дела?", 12, {"Как дела 12?", "Привет 12."}},
        {"Hello", 0, {}},
        {"Hello.world", 0, {"Hello 0."}},
        {"Да!!", 3, {"Да 3!"}},
        {"Ты кто ?", 5, {"Ты кто  5?"}},
        {"", 1, {}},
    };
    for (const Case& c : cases) {
        Mind mind;
        mind.AddIndexEntries(Cp(c.cue), c.number);
        std::vector<std::string> expected;
        for (const char* e : c.entries) {
            expected.push_back(Cp(e));
        }
        EXPECT_EQ(mind.sentenceIndex(), expected) << c.cue;
    }
}

// The index entries are those of SplitSentences and MakeIndexEntry, for any text.
// Random texts of up to maxLength bytes from the alphabet: the index entries
// must be those of SplitSentences, in its order.
void ExpectEntriesAgreeWithSplitSentences(std::string_view alphabet, std::size_t maxLength,
                                          unsigned seed) {
    std::mt19937 rng(seed);
    Mind mind;
    StringList expected = {};
    for (int n = 0; n < 3000; ++n) {
        std::string text(rng() % (maxLength + 1), ' ');
        for (char& c : text) {
            c = alphabet[rng() % alphabet.size()];
        }
        StringList sentences;
        SplitSentences(text, sentences);
        for (const std::string& s : sentences) {
            expected.push_back(MakeIndexEntry(s, n));
        }
        mind.AddIndexEntries(text, n);
        ASSERT_EQ(mind.sentenceIndex(), expected) << "text '" << text << "'";
    }
}

TEST(MindIndexEntries, AgreeWithSplitSentencesOnRandomText) {
    ExpectEntriesAgreeWithSplitSentences(std::string_view(" \x20.?!ab\xE4", 8), 11, 99);
    // Longer cues, mostly words, marks far apart and many sentences in one cue.
    ExpectEntriesAgreeWithSplitSentences("abcdefgh ijklmnop qrstuvwxyz\xE4\xFF \x80.?!", 80, 7);
    ExpectEntriesAgreeWithSplitSentences(". a! b? ", 40, 3);
}

StringList Digits(int n) {
    StringList list;
    for (int i = 1; i <= n; ++i) {
        list.push_back(std::to_string(i));
    }
    return list;
}

TEST(MindStir, FollowsTheFixedPermutation) {
    struct Case {
        int size;
        std::vector<std::string> stirred;
    };
    const Case cases[] = {{0, {}},
                          {1, {"1"}},
                          {2, {"2", "1"}},
                          {4, {"4", "2", "3", "1"}},
                          {5, {"4", "2", "5", "3", "1"}}};
    for (const Case& c : cases) {
        StringList dst = {"old"};
        EXPECT_EQ(StirArray(Digits(c.size), dst), 1);
        EXPECT_EQ(dst, c.stirred) << c.size;
    }
    // The source may be the destination.
    StringList same = Digits(5);
    StirArray(same, same);
    EXPECT_EQ(same, (StringList{"4", "2", "5", "3", "1"}));
}

TEST(MindStir, ThreeStirsOfFiveAndPairsStayTogether) {
    Mind mind;
    for (const std::string& d : Digits(5)) {
        mind.AppendToList(ListKind::Thoughts, d);
        mind.AppendPair(PairKind::Brace, d, "a" + d);
    }
    mind.AddIndexEntries("keep.", 0);
    const std::vector<StringList> orders = {
        {"4", "2", "5", "3", "1"}, {"3", "2", "1", "5", "4"}, {"5", "2", "4", "1", "3"}};
    for (const StringList& order : orders) {
        mind.Stir();
        EXPECT_EQ(mind.thoughts(), order);
        EXPECT_EQ(mind.braceCues(), order);
        for (std::size_t k = 0; k < order.size(); ++k) {
            EXPECT_EQ(mind.braceAnswers()[k], "a" + order[k]);
        }
        // Lookups follow the new positions.
        EXPECT_EQ(mind.FindPair(PairKind::Brace, order[0], "a" + order[0]), 0);
    }
    EXPECT_EQ(mind.sentenceIndex(), (StringList{"keep 0."}));  // never stirred
}

// The arrays are views of text the Mind keeps: the caller's strings may go
// away, a copy of the Mind owns its own text, and ClearMind on one Mind leaves
// another's text alone.
TEST(MindTexts, OutliveTheCallersStringsAndBelongToEachCopy) {
    Mind mind;
    {
        std::string cue = "a long cue that does not fit in a small string.";
        std::string answer = "an answer that is long enough to live on the heap";
        mind.AppendPair(PairKind::Plain, cue, answer);
        mind.AddIndexEntries(cue, 0);
        std::string element = "an element of a list, long enough for the heap";
        mind.AppendToList(ListKind::Thoughts, element);
        cue.assign(cue.size(), 'x');  // the caller reuses its strings
        answer.assign(answer.size(), 'y');
        element.assign(element.size(), 'z');
    }
    // Learning many more texts (new blocks of the arena) moves none of the first.
    for (int i = 0; i < 5000; ++i) {
        mind.AppendPairIfNew(PairKind::Round, "cue " + std::to_string(i), "answer");
    }
    Mind copy = mind;
    mind.ClearMind();
    EXPECT_EQ(copy.cues(), (StringList{"a long cue that does not fit in a small string."}));
    EXPECT_EQ(copy.answers(), (StringList{"an answer that is long enough to live on the heap"}));
    EXPECT_EQ(copy.thoughts(), (StringList{"an element of a list, long enough for the heap"}));
    EXPECT_EQ(copy.sentenceIndex(),
              (StringList{"a long cue that does not fit in a small string 0."}));
    ASSERT_EQ(copy.roundCues().size(), 5000u);
    EXPECT_EQ(copy.roundCues()[4999], "cue 4999");
    EXPECT_EQ(copy.FindPair(PairKind::Round, "cue 17", "answer"), 17);
    EXPECT_TRUE(mind.cues().empty());
    EXPECT_EQ(mind.RecordCount(), 0u);
}

// A pair appended from the Mind's own views (as a correction copies a known
// answer) is kept right even though the views point into the Mind.
TEST(MindTexts, AppendingTheMindsOwnViewsKeepsTheText) {
    Mind mind;
    mind.AppendPair(PairKind::Plain, "question?", "answer.");
    for (int i = 0; i < 3; ++i) {
        mind.AppendPair(PairKind::Square, mind.cues()[0], mind.answers()[0]);
        EXPECT_FALSE(
            mind.AppendPairIfNew(PairKind::Square, mind.squareCues()[0], mind.squareAnswers()[0]));
    }
    EXPECT_EQ(mind.squareCues(), (StringList{"question?", "question?", "question?"}));
    mind.Stir();
    EXPECT_EQ(mind.squareAnswers(), (StringList{"answer.", "answer.", "answer."}));
}

}  // namespace
}  // namespace tn3
