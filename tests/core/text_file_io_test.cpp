/*
 * Tests the file layer: exact byte reads through Env, atomic replacement through
 * WriteFileAtomically, truncating and appending writes, a buffered writable file, and converting
 * Cyrillic path names. FaultEnv wraps the real file system and can be set to fail at open, after a
 * byte budget, at close or at rename. The tests then check that the old content is untouched and
 * that Names finds no leftover temporary file. The permission tests change directory or file mode
 * bits, and they put owner_all back before checking the bytes.
 */
#include "text/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fault_env.h"
#include "file_bytes.h"
#include "scratch_dir.h"
#include "text/cp1251.h"

namespace tn3 {
namespace {

namespace fs = std::filesystem;
using testing::FaultEnv;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// Only the named files are left in the directory: no temporary file stays behind.
std::vector<std::string> Names(const fs::path& dir) {
    // Names sorts the list so the comparison does not depend on the order in which the directory
    // is listed.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// i * 7 wraps when cast to char, so 200000 bytes cover every byte value many times, NUL included.
TEST(TextFileIo, ReadsBytesExactly) {
    ScratchDir dir;
    std::string data;
    for (int i = 0; i < 200000; ++i)
        data.push_back(static_cast<char>(i * 7));
    WriteBytes(dir / "f", data);
    // out starts out holding "old", and the EXPECT_EQ below shows that ReadFile replaces its
    // content instead of appending to it.
    std::string out = "old";
    ASSERT_TRUE(Env::Default().ReadFile(dir / "f", &out));
    EXPECT_EQ(out, data);
    EXPECT_FALSE(Env::Default().ReadFile(dir / "missing", &out));
    // A directory is neither readable as a file nor reported by FileExists.
    EXPECT_FALSE(Env::Default().ReadFile(dir.path(), &out));  // a directory
    EXPECT_TRUE(Env::Default().FileExists(dir / "f"));
    EXPECT_FALSE(Env::Default().FileExists(dir / "missing"));
    EXPECT_FALSE(Env::Default().FileExists(dir.path()));
}

TEST(TextFileIo, AtomicWriteReplacesAndCreates) {
    ScratchDir dir;
    const fs::path p = dir / "mind.dat";
    ASSERT_TRUE(WriteFileAtomically(Env::Default(), p, "first"));
    EXPECT_EQ(ReadBytes(p), "first");
    ASSERT_TRUE(WriteFileAtomically(Env::Default(), p, std::string("x\0y", 3)));
    EXPECT_EQ(ReadBytes(p), std::string("x\0y", 3));
    // An empty write still leaves a file, zero bytes long.
    ASSERT_TRUE(WriteFileAtomically(Env::Default(), p, ""));
    EXPECT_EQ(ReadBytes(p), "");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"mind.dat"});
}

TEST(TextFileIo, FailedAtomicWriteLeavesOldFileAndNoTemporary) {
    const std::string big(300000, 'n');  // larger than the writer's buffer
    struct Case {
        const char* what;
        void (*arm)(FaultEnv&);
    };
    const Case cases[] = {
        {"open fails", [](FaultEnv& e) { e.fail_open_write = true; }},
        {"fails after 0 bytes", [](FaultEnv& e) { e.write_budget = 0; }},
        {"fails halfway", [](FaultEnv& e) { e.write_budget = 150000; }},
        {"close fails", [](FaultEnv& e) { e.fail_close = true; }},
        {"rename fails", [](FaultEnv& e) { e.fail_rename = true; }},
    };
    // Each case gets a fresh directory and a fresh FaultEnv, so one failure cannot leak into the
    // next case.
    for (const auto& c : cases) {
        ScratchDir dir;
        const fs::path p = dir / "tn3.ini";
        WriteBytes(p, "old content\r\n");
        FaultEnv env;
        c.arm(env);
        EXPECT_FALSE(WriteFileAtomically(env, p, big)) << c.what;
        EXPECT_EQ(ReadBytes(p), "old content\r\n") << c.what;
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"tn3.ini"}) << c.what;
        // The first path opened for writing is not the target, so the new bytes go to a separate
        // file and only reach the target through rename.
        ASSERT_FALSE(env.opened_for_write.empty());
        EXPECT_NE(env.opened_for_write[0], p) << "the target itself must never be opened";
    }
}

TEST(TextFileIo, WriteIntoDirectoryWithoutPermissionFails) {
    // Root ignores permission bits, so the failure could not happen and the test is skipped.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root";
    ScratchDir dir;
    const fs::path p = dir / "tn3.ini";
    WriteBytes(p, "old");
    // Read and execute without write on the directory: no new file can be made next to the target,
    // so the atomic write must fail.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(WriteFileAtomically(Env::Default(), p, "new"));
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_EQ(ReadBytes(p), "old");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"tn3.ini"});
}

TEST(TextFileIo, ReadOnlyFileIsNotReplaced) {
    // A file the user made read-only keeps its content, even though the
    // directory would allow a new file to be renamed over it (and for root).
    ScratchDir dir;
    const fs::path p = dir / "mind.dat";
    WriteBytes(p, "old");
    // Read-only for everyone. The write must fail both through Env::Default and through the
    // FaultEnv wrapper, even though a rename over the file would still work.
    fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    FaultEnv env;  // the real file system seen through a wrapper, as the session sees it
    EXPECT_FALSE(WriteFileAtomically(Env::Default(), p, "new"));
    EXPECT_FALSE(WriteFileAtomically(env, p, "new"));
    fs::permissions(p, fs::perms::owner_all);
    EXPECT_EQ(ReadBytes(p), "old");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"mind.dat"});
    // Once the owner can write again, the same call succeeds.
    EXPECT_TRUE(WriteFileAtomically(Env::Default(), p, "new"));  // writable again
    EXPECT_EQ(ReadBytes(p), "new");
}

TEST(TextFileIo, ReplacedFileKeepsItsPermissions) {
    // The new content takes the old file's place with the old file's
    // permissions, as an overwrite in place would: a private mind file stays private.
    ScratchDir dir;
    const fs::path p = dir / "mind.dat";
    WriteBytes(p, "old");
    // An unusual mode, with others_read but no group bits, so the exact comparison below would
    // show any mode the replacement brought in.
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read;
    fs::permissions(p, mode);
    ASSERT_TRUE(WriteFileAtomically(Env::Default(), p, "new"));
    EXPECT_EQ(ReadBytes(p), "new");
    EXPECT_EQ(fs::status(p).permissions(), mode);
}

TEST(TextFileIo, TruncatingAndAppending) {
    ScratchDir dir;
    const fs::path p = dir / "external.tmp";
    // Appending creates a missing file; a missing parent directory makes both writers fail.
    EXPECT_TRUE(AppendToFile(Env::Default(), p, "a\r\n"));  // created when missing
    EXPECT_TRUE(AppendToFile(Env::Default(), p, "b\r\n"));
    EXPECT_EQ(ReadBytes(p), "a\r\nb\r\n");
    EXPECT_TRUE(WriteFileTruncating(Env::Default(), p, "c"));
    EXPECT_EQ(ReadBytes(p), "c");
    EXPECT_FALSE(WriteFileTruncating(Env::Default(), dir / "no" / "such", "x"));
    EXPECT_FALSE(AppendToFile(Env::Default(), dir / "no" / "such", "x"));

    FaultEnv env;
    // With a budget of one byte, a three-byte append is cut short and reports false.
    env.write_budget = 1;
    EXPECT_FALSE(AppendToFile(env, p, "xyz"));  // a short write is reported
}

TEST(TextFileIo, ManySmallAppendsAreAllWritten) {
    ScratchDir dir;
    const fs::path p = dir / "big";
    auto file = Env::Default().NewWritableFile(p);
    ASSERT_TRUE(file);
    std::string expected;
    // 50000 small appends and then one 100000-byte append exercise the writer's buffer; Close must
    // succeed before the bytes are read back.
    for (int i = 0; i < 50000; ++i) {
        const std::string piece = std::to_string(i) + "\r\n";
        ASSERT_TRUE(file->Append(piece));
        expected += piece;
    }
    ASSERT_TRUE(file->Append(std::string(100000, 'q')));
    expected += std::string(100000, 'q');
    ASSERT_TRUE(file->Close());
    EXPECT_EQ(ReadBytes(p), expected);
}

TEST(TextFileIo, CyrillicFileNames) {
    ScratchDir dir;
    const std::string name_cp1251 = Cp("Диалог №1.txt");
    // PathFromCp1251 gives a UTF-8 file name, and PathToCp1251 turns it back into the same bytes,
    // directory parts included.
    const fs::path p = dir.path() / PathFromCp1251(name_cp1251);
    EXPECT_EQ(p.filename().string(), "Диалог №1.txt");
    ASSERT_TRUE(WriteFileAtomically(Env::Default(), p, "x"));
    EXPECT_TRUE(fs::exists(dir / "Диалог №1.txt"));
    EXPECT_EQ(PathToCp1251(p.filename()), name_cp1251);
    EXPECT_EQ(PathToCp1251(PathFromCp1251(Cp("/tmp/папка/mind.dat"))), Cp("/tmp/папка/mind.dat"));
}

}  // namespace
}  // namespace tn3
