// Where the programs keep their files: portable beside the executable, or the
// user's XDG folders when installed; the first start of an installed program;
// and the installed tn3-console learning into the user's data folder.
#include "platform/app_paths.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "file_bytes.h"
#include "run_program.h"
#include "scratch_dir.h"
#include "session_fixture.h"
#include "test_os.h"
#include "text/file_io.h"

namespace tn3::testing {
namespace {

namespace fs = std::filesystem;

// A fixed environment instead of the process's.
EnvLookup Vars(std::map<std::string, std::string> vars) {
    // The lambda captures the map by value, so the lookup stays valid after the temporary map
    // passed in is gone. A name missing from the map reads as std::nullopt, which is how these
    // tests model a variable the process does not have.
    return [vars](const char* name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end())
            return std::nullopt;
        return it->second;
    };
}

// Each test gets a fresh scratch folder holding an empty bin for the program and share/tn3 for
// shared data. bin and share are built from dir, and members initialize in declaration order, so
// dir must stay declared before them.
class AppPathsTest : public ::testing::Test {
  protected:
    ScratchDir dir;
    fs::path bin = dir / "bin";
    fs::path share = dir / "share" / "tn3";
    void SetUp() override {
        fs::create_directories(bin);
        fs::create_directories(share);
    }
};

// Each of tn3.ini and mind.dat, alone in a fresh program folder, is enough to make the layout
// portable. Even when only mind.dat is present, the settings file is placed beside the executable.
TEST_F(AppPathsTest, PortableWhenTheProgramFolderHoldsItsFiles) {
    for (const char* file : {"tn3.ini", "mind.dat"}) {
        ScratchDir exe;
        WriteBytes(exe / file, "");
        const AppPaths p = FindAppPaths(exe.path(), share, Vars({{"HOME", "/home/u"}}));
        EXPECT_TRUE(p.portable()) << file;
        EXPECT_EQ(p.settingsFile, exe / "tn3.ini");
        EXPECT_EQ(p.dataDir, exe.path());
    }
    // dialogs.txt alone, or nothing: installed.
    WriteBytes(bin / "dialogs.txt", "");
    // Here bin holds only dialogs.txt, and that file does not count toward a portable layout.
    EXPECT_FALSE(FindAppPaths(bin, share, Vars({{"HOME", "/home/u"}})).portable());
}

TEST_F(AppPathsTest, InstalledWhenTheProgramFolderIsReadOnly) {
    // PermissionBitsUntestable returns a reason string where permission bits cannot be tested, and
    // null where they can.
    if (const char* why = PermissionBitsUntestable())
        GTEST_SKIP() << why;
    WriteBytes(bin / "mind.dat", "");
    // Taking away owner write makes the folder read-only even though it holds mind.dat. Write is
    // given back right after the call, before any check, so the rest of the test sees a writable
    // folder again.
    fs::permissions(bin, fs::perms::owner_write, fs::perm_options::remove);
    const AppPaths p = FindAppPaths(bin, share, Vars({{"HOME", "/home/u"}}));
    fs::permissions(bin, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_FALSE(p.portable());
}

TEST_F(AppPathsTest, InstalledFoldersFollowXdgVariables) {
#ifdef _WIN32
    GTEST_SKIP() << "the XDG folders are a convention of POSIX desktops, and their paths here "
                    "(\"/home/u\") are not absolute on Windows, where a path needs its drive";
#endif
    struct Case {
        std::map<std::string, std::string> vars;
        const char* settings;
        const char* data;
    };
    // With HOME alone, the defaults are .config/tn3 and .local/share/tn3. When both XDG variables
    // are absolute, tn3 is appended to each. An empty or relative value falls back to the HOME
    // default. In every case the shared mind is share/mind.dat, and the description text must name
    // the settings file.
    const std::vector<Case> cases = {
        {{{"HOME", "/home/u"}}, "/home/u/.config/tn3/tn3.ini", "/home/u/.local/share/tn3"},
        {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/c"}, {"XDG_DATA_HOME", "/d"}},
         "/c/tn3/tn3.ini",
         "/d/tn3"},
        // Empty and relative values count as unset.
        {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", "rel"}},
         "/home/u/.config/tn3/tn3.ini",
         "/home/u/.local/share/tn3"},
    };
    for (const auto& c : cases) {
        const AppPaths p = FindAppPaths(bin, share, Vars(c.vars));
        EXPECT_FALSE(p.portable());
        EXPECT_EQ(p.settingsFile, fs::path(c.settings));
        EXPECT_EQ(p.dataDir, fs::path(c.data));
        EXPECT_EQ(p.sharedMind, share / "mind.dat");
        EXPECT_NE(DescribeAppPaths(p).find(c.settings), std::string::npos);
    }
}

// Windows sets USERPROFILE, not HOME: the folders go there rather than below
// the current folder; HOME wins where both are set.
TEST_F(AppPathsTest, WithoutHomeTheUserProfileIsTheHome) {
    const fs::path profile = dir / "profile";
    // With no HOME, USERPROFILE is used as the home. The second lookup sets both variables, and
    // HOME's folder is the one chosen.
    const AppPaths p = FindAppPaths(bin, share, Vars({{"USERPROFILE", PathToUtf8(profile)}}));
    EXPECT_EQ(p.settingsFile, profile / ".config" / "tn3" / "tn3.ini");
    EXPECT_EQ(p.dataDir, profile / ".local" / "share" / "tn3");
    const AppPaths both = FindAppPaths(
        bin, share,
        Vars({{"USERPROFILE", PathToUtf8(profile)}, {"HOME", PathToUtf8(dir / "home")}}));
    EXPECT_EQ(both.settingsFile, dir / "home" / ".config" / "tn3" / "tn3.ini");
}

TEST_F(AppPathsTest, FirstStartCopiesTheDefaultKnowledgeBaseOnce) {
    WriteBytes(share / "mind.dat", "Привет.\r\nЗдравствуй!\r\n");
    // The shared file is made read-only for its owner. The test can then show that the user's copy
    // is made writable rather than keeping the source's bits.
    fs::permissions(share / "mind.dat", fs::perms::owner_read, fs::perm_options::replace);
    const fs::path home = dir / "home";
    const AppPaths p = FindAppPaths(bin, share, Vars({{"HOME", home.string()}}));
    std::string error;
    ASSERT_TRUE(PrepareUserFolders(p, &error)) << error;
    EXPECT_TRUE(fs::is_directory(home / ".config" / "tn3"));
    EXPECT_EQ(ReadBytes(home / ".local/share/tn3/mind.dat"), "Привет.\r\nЗдравствуй!\r\n");
    // No mind.dat.tmp is left behind after the copy.
    EXPECT_FALSE(fs::exists(home / ".local/share/tn3/mind.dat.tmp"));
    // The user's copy is writable, unlike the shared one.
    EXPECT_NE(fs::status(home / ".local/share/tn3/mind.dat").permissions() & fs::perms::owner_write,
              fs::perms::none);

    // What the user has taught is never replaced.
    WriteBytes(home / ".local/share/tn3/mind.dat", "Taught.\r\n");
    // The user's file already exists this time, so a second preparation leaves the taught text as
    // it is.
    ASSERT_TRUE(PrepareUserFolders(p));
    EXPECT_EQ(ReadBytes(home / ".local/share/tn3/mind.dat"), "Taught.\r\n");
}

TEST_F(AppPathsTest, FirstStartWithoutSharedDataOrPortableTouchesNothing) {
    const fs::path home = dir / "home";
    // The shared data folder does not exist. Preparation still succeeds and creates no mind.dat.
    const AppPaths p = FindAppPaths(bin, dir / "nowhere", Vars({{"HOME", home.string()}}));
    EXPECT_TRUE(PrepareUserFolders(p));
    EXPECT_FALSE(fs::exists(home / ".local/share/tn3/mind.dat"));

    // In a portable layout, preparation writes nothing into the program folder.
    EXPECT_TRUE(PrepareUserFolders(AppPaths::Portable(bin)));
    EXPECT_TRUE(fs::is_empty(bin));
}

TEST_F(AppPathsTest, FolderThatCannotBeMadeIsTold) {
    // XDG_CONFIG_HOME is absolute, so it wins over HOME. It names a regular file, so the config
    // folder cannot be created, and the error text must contain that path.
    WriteBytes(dir / "file", "");
    const AppPaths p = FindAppPaths(
        bin, share,
        Vars({{"XDG_CONFIG_HOME", (dir / "file").string()}, {"HOME", (dir / "home").string()}}));
    std::string error;
    EXPECT_FALSE(PrepareUserFolders(p, &error));
    EXPECT_NE(error.find((dir / "file").string()), std::string::npos) << error;
}

// The session over installed folders reads its settings from the config
// folder and keeps the mind file and chat log in the data folder.
TEST_F(AppPathsTest, SessionUsesTheInstalledFolders) {
    const fs::path home = dir / "home";
    // The settings turn on SaveToFile=1, which is why dialogs.txt is expected in the data folder
    // afterwards.
    WriteBytes(share / "mind.dat", FileText({"Привет.", "Здравствуй!"}));
    const AppPaths p = FindAppPaths(bin, share, Vars({{"HOME", home.string()}}));
    ASSERT_TRUE(PrepareUserFolders(p));
    WriteBytes(p.settingsFile, FileText({"[Dialog]", "SaveToFile=1"}));
    FakeShell shell;
    {
        // The session lives in its own block, so it has ended before mind.dat and the other files
        // are read below. The reply after "**Хорошо" is expected in the file as "Хорошо." right
        // after the question.
        ChatSession session(shell, p);
        ASSERT_TRUE(session.Start());
        EXPECT_EQ(session.mindPath(), p.dataDir / "mind.dat");
        shell.input = Utf8ToCp("Как дела?");
        session.OnGetReply();
        shell.input = Utf8ToCp("**Хорошо");
        session.OnGetReply();
        session.OnCancel();
    }
    EXPECT_NE(ReadAll(p.dataDir / "mind.dat").find(Utf8ToCp("Как дела?\r\nХорошо.\r\n")),
              std::string::npos);
    EXPECT_TRUE(fs::exists(p.dataDir / "dialogs.txt"));
    EXPECT_TRUE(fs::is_empty(bin));
    // Learning never writes back to the shared file.
    EXPECT_EQ(ReadBytes(share / "mind.dat"), FileText({"Привет.", "Здравствуй!"}));
}

// The program laid out as installed (bin/ and share/tn3/ side by side, no
// files beside it) runs from a fresh home and learns into the data folder.
class InstalledConsole : public AppPathsTest {
  protected:
    // The built console is copied into bin so that bin and share sit side by side, as in an
    // installed layout. Both XDG variables are given no value and HOME points at a fresh dir/home.
    // Anything written to stderr fails the test.
    int Run(const std::string& input, const std::vector<std::string>& args, std::string* out) {
        const fs::path program = bin / BuiltProgram("tn3-console").filename();
        fs::copy_file(BuiltProgram("tn3-console"), program, fs::copy_options::overwrite_existing);
        WriteBytes(dir / "in.txt", input);
        ProgramRun run{program, args, dir.path(), dir / "in.txt", dir / "out.txt", dir / "err.txt"};
        run.env = {{"XDG_CONFIG_HOME", std::nullopt},
                   {"XDG_DATA_HOME", std::nullopt},
                   {"HOME", PathToUtf8(dir / "home")}};
        const int status = RunProgram(run);
        *out = ReadBytes(dir / "out.txt");
        EXPECT_EQ(ReadBytes(dir / "err.txt"), "");
        return status;
    }
};

TEST_F(InstalledConsole, LearnsIntoTheUserDataFolder) {
    WriteBytes(share / "mind.dat", FileText({"Привет.", "Здравствуй!"}));
    std::string out;
    // The unknown question gets "Не понял.". The "**" line teaches its text, with a period added,
    // as the answer to that question, in the user's data folder.
    ASSERT_EQ(Run("Привет\nКак дела?\n**Отлично\n", {}, &out), 0);
    EXPECT_EQ(out, "Привет.\nЗдравствуй!\nКак дела?\nНе понял.\nОтлично.\n");
    const std::string mind = ReadAll(dir / "home/.local/share/tn3/mind.dat");
    EXPECT_NE(mind.find(Utf8ToCp("Как дела?\r\nОтлично.\r\n")), std::string::npos)
        << CpToUtf8(mind);
    // Nothing is created beside the program.
    EXPECT_FALSE(fs::exists(bin / "mind.dat"));
    EXPECT_FALSE(fs::exists(bin / "tn3.ini"));
}

TEST_F(InstalledConsole, HelpSaysWhichFoldersAreUsed) {
    std::string out;
    // --help exits with status 0 and lists /quit along with both installed paths, all under the
    // fresh home.
    ASSERT_EQ(Run("", {"--help"}, &out), 0);
    EXPECT_NE(out.find("/quit"), std::string::npos) << out;
    EXPECT_NE(out.find(PathToUtf8(dir / "home" / ".config" / "tn3" / "tn3.ini")), std::string::npos)
        << out;
    EXPECT_NE(out.find(PathToUtf8(dir / "home" / ".local" / "share" / "tn3")), std::string::npos)
        << out;
    // --help starts nothing: no folders made.
    EXPECT_FALSE(fs::exists(dir / "home"));
}

TEST_F(InstalledConsole, UnknownOptionIsRefused) {
    const fs::path out = dir / "out.txt";
    // Output and errors share one file here. An unknown option makes the program exit with status
    // 2 and print a one-line hint that points to --help.
    EXPECT_EQ(RunProgram({BuiltProgram("tn3-console"), {"--version"}, {}, {}, out, out}), 2);
    EXPECT_EQ(ReadBytes(out),
              "tn3-console: неизвестный параметр \"--version\". Справка: tn3-console --help\n");
}

// The build folder holds mind.dat beside the programs: portable, and the
// authoring tool says whose settings it reads.
TEST(AuthoringTool, HelpNamesTheSettingsFile) {
    ScratchDir dir;
    const fs::path out = dir / "out.txt";
    // The build folder holds mind.dat, so tn3-mind runs portable there. Its help must therefore
    // name tn3.ini at the absolute build-folder path.
    ASSERT_EQ(RunProgram({BuiltProgram("tn3-mind"), {"--help"}, {}, {}, out, out}), 0);
    const std::string text = ReadBytes(out);
    EXPECT_NE(text.find("usage: tn3-mind stats FILE"), std::string::npos) << text;
    EXPECT_NE(text.find(PathToUtf8(fs::absolute(TN3_BIN_DIR) / "tn3.ini")), std::string::npos)
        << text;
}

}  // namespace
}  // namespace tn3::testing
