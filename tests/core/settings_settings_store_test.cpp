#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "fault_env.h"
#include "file_bytes.h"
#include "scratch_dir.h"
#include "test_os.h"
#include "text/cp1251.h"

namespace tn3 {
namespace {

namespace fs = std::filesystem;
using testing::FaultEnv;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

class SettingsStoreTest : public ::testing::Test {
  protected:
    SettingsStore Store(const std::string& content) {
        WriteBytes(path_, content);
        return SettingsStore(path_);
    }
    ScratchDir dir_;
    fs::path path_ = dir_ / "tn3.ini";
};

TEST_F(SettingsStoreTest, ReadStringTable) {
    struct Case {
        std::string file;
        const char* section;
        const char* key;
        std::string expected;  // "<def>" when the default comes back
    };
    const std::vector<Case> cases = {
        {"[Search]\r\nNotClear=Hm.\r\n", "Search", "NotClear", "Hm."},
        {"[search]\nnotclear=Hm.\n", "SEARCH", "NotClear", "Hm."},  // names ignore case
        {"[Search]\rA=1\rB=2\r", "Search", "B", "2"},               // lone CR ends lines
        {"[Search]\r\nA =  x y \t\r\n", "Search", "A", "x y"},      // blanks around go
        {"  [ Search ]  \r\n  A=1", "Search", "A", "1"},            // no final line end
        {"[S]\r\nA=\"  q  \"\r\n", "S", "A", "  q  "},              // one pair of quotes
        {"[S]\r\nA='q'\r\n", "S", "A", "q"},
        {"[S]\r\nA=\"\"q\"\"\r\n", "S", "A", "\"q\""},  // only one pair
        {"[S]\r\nA=\"q'\r\n", "S", "A", "\"q'"},        // not a matching pair
        {"[S]\r\nA=\"\r\n", "S", "A", "\""},
        {"[S]\r\nA=\r\n", "S", "A", ""},      // present and empty
        {"[S]\r\nA\r\n", "S", "A", "<def>"},  // no "=": no key
        {"[S]\r\nB=1\r\n", "S", "A", "<def>"},
        {"[T]\r\nA=1\r\n", "S", "A", "<def>"},
        {"A=1\r\n[S]\r\n", "S", "A", "<def>"},                // before any section
        {"[S]\r\nA=1\r\nA=2\r\n", "S", "A", "1"},             // first key wins
        {"[S]\r\nB=1\r\n[S]\r\nA=2\r\n", "S", "A", "<def>"},  // first section wins
        {"[s]\r\nA=1\r\n[S]\r\nA=2\r\n", "S", "A", "1"},
        {"[S]\r\nA=x=y\r\n", "S", "A", "x=y"},
        {"[S]\r\n;A=1\r\n", "S", ";A", "1"},  // no comment syntax
        {"[S]\r\n#A=1\r\nA=2\r\n", "S", "A", "2"},
        {"[a]b]\r\nA=1\r\n", "a]b", "A", "1"},  // name to the last "]"
        {"[S] tail\r\nA=1\r\n", "S", "A", "1"},
        {"[S\r\nA=1\r\n", "S", "A", "<def>"},           // no "]": no section
        {"\xEF\xBB\xBF[S]\r\nA=1\r\n", "S", "A", "1"},  // editor's UTF-8 mark
        {"[\xCF\xEE\xE8\xF1\xEA]\r\n\xCA\xEB\xFE\xF7=\xC4\xE0\r\n", "\xEF\xEE\xE8\xF1\xEA",
         "\xEA\xEB\xFE\xF7", "\xC4\xE0"},  // Cyrillic names, any case
        {std::string("[S]\r\nA=ab\0cd\r\n", 15), "S", "A", "ab"},
    };
    for (const auto& c : cases) {
        const SettingsStore s = Store(c.file);
        const std::string got = s.GetProfileString(c.section, c.key, "<def>");
        EXPECT_EQ(got, c.expected) << c.file;
    }
}

TEST_F(SettingsStoreTest, ReadIntTable) {
    struct Case {
        std::string value_line;  // the line under [S]; "" for no line at all
        int expected;
    };
    const std::vector<Case> cases = {
        {"", -7},
        {"K=", -7},
        {"K=\"\"", -7},
        {"K=42", 42},
        {"K=  -17xyz", -17},
        {"K=\" 5\"", 5},
        {"K=abc", 0},
        {"K=-", 0},
        {"K=+5", 5},  // as the Windows profile functions read it
        {"K= +12x", 12},
        {"K=+-5", 0},
        {"K=-+5", 0},
        {"K=+", 0},
        {"K=- 5", 0},
        {"K=0x1F", 0},
        {"K=16711680", 16711680},
        {"K=2147483647", INT_MAX},
        {"K=-2147483648", INT_MIN},
        {"K=99999999999999999999999", INT_MAX},
        {"K=-99999999999999999999999", INT_MIN},
        {"K=1.9", 1},
        {"K=\xB9"
         "5",
         0},
    };
    for (const auto& c : cases) {
        const SettingsStore s = Store("[S]\r\n" + c.value_line + "\r\n");
        EXPECT_EQ(s.GetProfileInt("S", "K", -7), c.expected) << c.value_line;
    }
}

// A file saved as UTF-8 by an editor: values come out in Windows-1251, and a
// write keeps the file UTF-8 (with its mark when it had one) and every other
// byte of it, even characters Windows-1251 has no byte for.
TEST_F(SettingsStoreTest, Utf8FilesReadAndWriteInTheirOwnEncoding) {
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        std::string file;
        const char* section;  // UTF-8 here, Windows-1251 to the store
        const char* key;
        const char* expected;  // UTF-8; "<def>" when the default comes back
    };
    const std::vector<Case> cases = {
        {bom + "[Basic]\r\nMindFile=/home/я/Мой ум.dat\r\n", "Basic", "MindFile",
         "/home/я/Мой ум.dat"},
        {"[Basic]\nMindFile=/home/я/Мой ум.dat\n", "Basic", "MindFile", "/home/я/Мой ум.dat"},
        {"[Поиск]\r\nКлюч=Да\r\n", "ПОИСК", "ключ", "Да"},  // names in any case
        {"[S]\r\nK=\"Ёлка\"\r\nL=€5\r\n", "S", "K", "Ёлка"},
        {"[S]\r\nK=日本\r\n", "S", "K", "??"},  // no Windows-1251 byte
        {bom + "[S]\r\nK=\r\n", "S", "K", ""},
        {"[S]\r\nK=x\r\n", "S", "Ключ", "<def>"},
    };
    for (const auto& c : cases) {
        const SettingsStore s = Store(c.file);
        const std::string got = s.GetProfileString(Cp(c.section), Cp(c.key), "<def>");
        EXPECT_EQ(Cp1251ToUtf8(got), c.expected) << c.file;
    }

    // Writes: a new key, a new section and a replaced value, all in UTF-8.
    SettingsStore s = Store(bom + "; 日本\r\n[Basic]\r\nChatLogFile=Журнал.txt\r\n");
    EXPECT_TRUE(s.WriteProfileString("Basic", "MindFile", Cp("Ум.dat")));
    EXPECT_TRUE(s.WriteProfileString(Cp("Раздел"), "K", Cp("Значение")));
    EXPECT_TRUE(s.WriteProfileString("Basic", "ChatLogFile", Cp("Диалоги.txt")));
    EXPECT_EQ(ReadBytes(path_), bom +
                                    "; 日本\r\n[Basic]\r\nChatLogFile=Диалоги.txt\r\n"
                                    "MindFile=Ум.dat\r\n\r\n[Раздел]\r\nK=Значение\r\n");
    EXPECT_EQ(s.GetProfileString("Basic", "MindFile", ""), Cp("Ум.dat"));
    EXPECT_EQ(s.GetProfileInt("Basic", "Other", 7), 7);

    // Without a mark the file stays UTF-8 without one.
    SettingsStore plain = Store("[S]\nA=Да\n");
    EXPECT_TRUE(plain.WriteProfileString("S", "B", Cp("Нет")));
    EXPECT_EQ(ReadBytes(path_), "[S]\nA=Да\nB=Нет\n");
}

// Windows-1251 files stay Windows-1251: ASCII alone, or Cyrillic bytes that
// are not well-formed UTF-8.
TEST_F(SettingsStoreTest, Cp1251FilesStayCp1251) {
    SettingsStore ascii = Store("[S]\r\nA=1\r\n");
    EXPECT_TRUE(ascii.WriteProfileString("S", "B", Cp("Да")));
    EXPECT_EQ(ReadBytes(path_), "[S]\r\nA=1\r\nB=\xC4\xE0\r\n");
    EXPECT_EQ(ascii.GetProfileString("S", "B", ""), Cp("Да"));

    // "Ра" in Windows-1251 (D0 E0) is not UTF-8.
    SettingsStore cyr = Store("[S]\r\nA=\xD0\xE0\r\n");
    EXPECT_EQ(cyr.GetProfileString("S", "A", ""), "\xD0\xE0");
    EXPECT_TRUE(cyr.WriteProfileString("S", "B", Cp("Нет")));
    EXPECT_EQ(ReadBytes(path_), "[S]\r\nA=\xD0\xE0\r\nB=\xCD\xE5\xF2\r\n");
}

TEST_F(SettingsStoreTest, MissingFileGivesDefaults) {
    const SettingsStore s(dir_ / "none.ini");
    EXPECT_EQ(s.GetProfileInt("S", "K", 5), 5);
    EXPECT_EQ(s.GetProfileString("S", "K", "d"), "d");
    const SettingsStore d(dir_.path());  // a directory in place of the file
    EXPECT_EQ(d.GetProfileInt("S", "K", 5), 5);
}

TEST_F(SettingsStoreTest, LongValuesAreCutAt4095) {
    const std::string long_value(5000, 'v');
    const SettingsStore s = Store("[S]\r\nK=" + long_value + "\r\n");
    EXPECT_EQ(s.GetProfileString("S", "K", ""), std::string(4095, 'v'));
    const SettingsStore fits = Store("[S]\r\nK=" + std::string(4095, 'w') + "\r\n");
    EXPECT_EQ(fits.GetProfileString("S", "K", ""), std::string(4095, 'w'));
}

TEST_F(SettingsStoreTest, WriteTable) {
    struct Case {
        std::string before;  // "<none>": no file
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    };
    const std::vector<Case> cases = {
        // Created by the first write, with CR LF.
        {"<none>", "Dialog", "AutoEnd", "0", "[Dialog]\r\nAutoEnd=0\r\n"},
        {"", "S", "K", "v", "[S]\r\nK=v\r\n"},
        // Replaced in place; other lines, their line ends and odd lines survive.
        {"; note\n[S]\nA=1\nK = old \njunk\n[T]\nK=t\n", "s", "k", "new",
         "; note\n[S]\nA=1\nK=new\njunk\n[T]\nK=t\n"},
        {"[S]\r\nK=1", "S", "K", "2", "[S]\r\nK=2"},
        {"[S]\r\nK=1\r\nK=9\r\n", "S", "K", "2", "[S]\r\nK=2\r\nK=9\r\n"},  // the first one
        {"[S]\r\nA=1\r\n[S]\r\nK=1\r\n", "S", "K", "2",                     // in the first section
         "[S]\r\nA=1\r\nK=2\r\n[S]\r\nK=1\r\n"},
        // Added at the end of its section, before the blank line that ends it.
        {"[S]\r\nA=1\r\n\r\n[T]\r\nB=2\r\n", "S", "K", "v",
         "[S]\r\nA=1\r\nK=v\r\n\r\n[T]\r\nB=2\r\n"},
        {"[S]\nA=1\n", "S", "K", "v", "[S]\nA=1\nK=v\n"},  // the section's line end
        {"[S]\rA=1", "S", "K", "v", "[S]\rA=1\r\nK=v\r\n"},
        {"[S]", "S", "K", "v", "[S]\r\nK=v\r\n"},
        // A new section goes to the end of the file after a blank line.
        {"[T]\r\nB=2\r\n", "S", "K", "v", "[T]\r\nB=2\r\n\r\n[S]\r\nK=v\r\n"},
        {"[T]\r\nB=2", "S", "K", "v", "[T]\r\nB=2\r\n\r\n[S]\r\nK=v\r\n"},
        {"[T]\r\nB=2\r\n\r\n", "S", "K", "v", "[T]\r\nB=2\r\n\r\n[S]\r\nK=v\r\n"},
        // A line break in what is written cannot forge a line of its own.
        {"", "S", "K", "a\r\n[Evil]\r\nX=1", "[S]\r\nK=a\r\n"},
    };
    for (const auto& c : cases) {
        fs::remove(path_);
        if (c.before != "<none>")
            WriteBytes(path_, c.before);
        SettingsStore s(path_);
        EXPECT_TRUE(s.WriteProfileString(c.section, c.key, c.value)) << c.before;
        EXPECT_EQ(ReadBytes(path_), c.after) << c.before;
        EXPECT_EQ(s.GetProfileString(c.section, c.key, "<def>"),
                  std::string(c.value).substr(0, std::string(c.value).find('\r')))
            << c.before;
    }
}

TEST_F(SettingsStoreTest, IntegersRoundTrip) {
    SettingsStore s(path_);
    for (int v : {0, 1, -3, 16711680, INT_MAX, INT_MIN}) {
        ASSERT_TRUE(s.WriteProfileInt("Colors", "Bot", v));
        EXPECT_EQ(s.GetProfileInt("Colors", "Bot", 77), v);
    }
    ASSERT_TRUE(s.WriteProfileInt("WindowMetrics", "Left", -20));
    EXPECT_EQ(ReadBytes(path_),
              "[Colors]\r\nBot=-2147483648\r\n\r\n[WindowMetrics]\r\nLeft=-20\r\n");
}

TEST_F(SettingsStoreTest, FileEditedByHandIsSeenAtOnce) {
    SettingsStore s(path_);
    EXPECT_EQ(s.GetProfileInt("Search", "Sentences", 0), 0);
    WriteBytes(path_, "[Search]\r\nSentences=1\r\n");
    EXPECT_EQ(s.GetProfileInt("Search", "Sentences", 0), 1);
}

TEST_F(SettingsStoreTest, FailedWriteLeavesTheOldFile) {
    const std::string before = "[S]\r\nK=old\r\n" + std::string(100000, ';') + "\r\n";
    WriteBytes(path_, before);
    for (long long budget : {0LL, 5LL, 60000LL}) {
        FaultEnv env;
        env.write_budget = budget;
        SettingsStore s(path_, env);
        EXPECT_FALSE(s.WriteProfileString("S", "K", "new")) << budget;
        EXPECT_EQ(ReadBytes(path_), before) << budget;
        EXPECT_EQ(s.GetProfileString("S", "K", ""), "old");
    }
    FaultEnv unreadable;
    unreadable.fail_read = true;  // a file that is there but cannot be read is not replaced
    EXPECT_FALSE(SettingsStore(path_, unreadable).WriteProfileInt("S", "K", 1));
    EXPECT_EQ(ReadBytes(path_), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1);
}

TEST_F(SettingsStoreTest, ReadOnlyDirectoryRefusesTheWrite) {
    if (const char* why = testing::PermissionBitsUntestable())
        GTEST_SKIP() << why;
    WriteBytes(path_, "[S]\r\nK=old\r\n");
    fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_exec);
    SettingsStore s(path_);
    EXPECT_FALSE(s.WriteProfileString("S", "K", "new"));
    fs::permissions(dir_.path(), fs::perms::owner_all);
    EXPECT_EQ(ReadBytes(path_), "[S]\r\nK=old\r\n");
}

TEST_F(SettingsStoreTest, BadFilesReadWithoutHarm) {
    std::string garbage;
    for (int i = 0; i < 100000; ++i)
        garbage.push_back(static_cast<char>((i * 131 + 7) % 256));
    std::string high;
    for (int b = 0x80; b < 0x100; ++b)
        high.push_back(static_cast<char>(b));
    const std::vector<std::string> files = {
        garbage,
        std::string(1000, '\0'),
        "[S]\r\n" + std::string("K=1\0\0\0", 6) + "\r\n",
        "[S]\r\nK=" + std::string(50 * 1024 * 1024, '7') + "\r\n",
        "[S]\r\nK=" + high + "\r\n" + high + "=" + high,
        std::string(100000, '\r'),
        "[S]K=1",
        "[[[[]]]]=[=]=",
        "=\r\n=\r\n[]\r\n=",
    };
    for (const auto& file : files) {
        SettingsStore s = Store(file);
        const int n = s.GetProfileInt("S", "K", 3);
        const std::string v = s.GetProfileString("S", "K", "d");
        EXPECT_LE(v.size(), 4095u);
        EXPECT_TRUE(s.WriteProfileInt("S", "Other", n));
        EXPECT_EQ(s.GetProfileInt("S", "Other", -1), n);
        EXPECT_EQ(s.GetProfileString("S", "K", "d"), v);  // the write kept what was there
    }
}

}  // namespace
}  // namespace tn3
