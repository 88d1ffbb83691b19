/*
 * Tests the file layer behind Env: whole and partial reads of regular files within a size limit,
 * atomic replacement through a temporary file renamed over the target, truncating and appending
 * writes, and appending whole records. FaultEnv wraps the real file system and can fail the open,
 * the writes (a byte budget), the close or the rename, and can cap reads. This lets each case
 * check that a failed save leaves the old content in place and no temporary file behind. Names
 * lists a directory afterwards to catch leftovers, and permission tests skip where the platform
 * cannot check permission bits.
 */
#include "platform/env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fault_env.h"
#include "file_bytes.h"
#include "scratch_dir.h"
#include "test_os.h"
#include "text/cp1251.h"
#include "text/file_io.h"

namespace tn3 {
namespace {

namespace fs = std::filesystem;
using testing::FaultEnv;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// Only the named files are left in the directory: no temporary file stays behind.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(PathToUtf8(e.path().filename()));
    // Sorting makes the comparison with an expected vector independent of the order in which
    // directory_iterator yields entries.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(TextFileIo, ReadsBytesExactly) {
    ScratchDir dir;
    std::string data;
    // Casting i * 7 to char cycles through every byte value, including 0 and bytes with the high
    // bit set, so a text-mode translation or a stop at a NUL would show as a mismatch.
    for (int i = 0; i < 200000; ++i)
        data.push_back(static_cast<char>(i * 7));
    WriteBytes(dir / "f", data);
    // out starts non-empty, so equality afterwards shows that ReadFile replaces the string's
    // content rather than appending to it.
    std::string out = "old";
    ASSERT_TRUE(Env::Default().ReadFile(dir / "f", &out));
    EXPECT_EQ(out, data);
    EXPECT_FALSE(Env::Default().ReadFile(dir / "missing", &out));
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
    // The length-3 constructor keeps the embedded NUL, so the write must go by size rather than
    // stop at the first zero byte.
    ASSERT_TRUE(WriteFileAtomically(Env::Default(), p, std::string("x\0y", 3)));
    EXPECT_EQ(ReadBytes(p), std::string("x\0y", 3));
    // An empty payload still replaces the file, leaving it with zero bytes.
    ASSERT_TRUE(WriteFileAtomically(Env::Default(), p, ""));
    EXPECT_EQ(ReadBytes(p), "");
    // After three replacements only the target remains, so each temporary was renamed away.
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"mind.dat"});
}

TEST(TextFileIo, FailedAtomicWriteLeavesOldFileAndNoTemporary) {
    const std::string big(300000, 'n');  // larger than the writer's buffer
    struct Case {
        const char* what;
        void (*arm)(FaultEnv&);
    };
    // Each case arms one failure at a different step of a save: opening the temporary, writing
    // with a budget of 0 or 150000 bytes (half of big), closing it, or renaming it over the
    // target.
    const Case cases[] = {
        {"open fails", [](FaultEnv& e) { e.fail_open_write = true; }},
        {"fails after 0 bytes", [](FaultEnv& e) { e.write_budget = 0; }},
        {"fails halfway", [](FaultEnv& e) { e.write_budget = 150000; }},
        {"close fails", [](FaultEnv& e) { e.fail_close = true; }},
        {"rename fails", [](FaultEnv& e) { e.fail_rename = true; }},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        const fs::path p = dir / "tn3.ini";
        WriteBytes(p, "old content\r\n");
        FaultEnv env;
        c.arm(env);
        EXPECT_FALSE(WriteFileAtomically(env, p, big)) << c.what;
        EXPECT_EQ(ReadBytes(p), "old content\r\n") << c.what;
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"tn3.ini"}) << c.what;
        // opened_for_write must record the attempt even when the open itself fails. Its first
        // entry being other than p shows that the target only ever changes by rename.
        ASSERT_FALSE(env.opened_for_write.empty());
        EXPECT_NE(env.opened_for_write[0], p) << "the target itself must never be opened";
    }
}

TEST(TextFileIo, WriteIntoDirectoryWithoutPermissionFails) {
    // PermissionBitsUntestable returns a reason string when the check cannot be made here, and
    // null otherwise.
    if (const char* why = testing::PermissionBitsUntestable())
        GTEST_SKIP() << why;
    ScratchDir dir;
    const fs::path p = dir / "tn3.ini";
    WriteBytes(p, "old");
    // Read and search but no write on the directory, so no temporary file can be created next to
    // the target.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(WriteFileAtomically(Env::Default(), p, "new"));
    // Write access is restored before the content and the listing are checked.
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
    fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    FaultEnv env;  // the real file system seen through a wrapper, as the session sees it
    // Both the default Env and the FaultEnv wrapper must refuse, so the refusal does not depend on
    // which Env the caller passes.
    EXPECT_FALSE(WriteFileAtomically(Env::Default(), p, "new"));
    EXPECT_FALSE(WriteFileAtomically(env, p, "new"));
    fs::permissions(p, fs::perms::owner_all);
    EXPECT_EQ(ReadBytes(p), "old");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"mind.dat"});
    EXPECT_TRUE(WriteFileAtomically(Env::Default(), p, "new"));  // writable again
    EXPECT_EQ(ReadBytes(p), "new");
}

TEST(TextFileIo, ReplacedFileKeepsItsPermissions) {
    // The new content takes the old file's place with the old file's
    // permissions, as an overwrite in place would: a private mind file stays private.
    if (const char* why = testing::PermissionBitsAbsent())
        GTEST_SKIP() << why;
    ScratchDir dir;
    const fs::path p = dir / "mind.dat";
    WriteBytes(p, "old");
    // The mode 0604 differs from a usual default, so finding it unchanged afterwards shows the old
    // file's mode was carried over to the new one.
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read;
    fs::permissions(p, mode);
    ASSERT_TRUE(WriteFileAtomically(Env::Default(), p, "new"));
    EXPECT_EQ(ReadBytes(p), "new");
    EXPECT_EQ(fs::status(p).permissions(), mode);
}

TEST(TextFileIo, TruncatingAndAppending) {
    ScratchDir dir;
    const fs::path p = dir / "external.tmp";
    EXPECT_TRUE(AppendToFile(Env::Default(), p, "a\r\n"));  // created when missing
    EXPECT_TRUE(AppendToFile(Env::Default(), p, "b\r\n"));
    EXPECT_EQ(ReadBytes(p), "a\r\nb\r\n");
    EXPECT_TRUE(WriteFileTruncating(Env::Default(), p, "c"));
    EXPECT_EQ(ReadBytes(p), "c");
    // The parent folder does not exist, so both calls fail rather than creating it.
    EXPECT_FALSE(WriteFileTruncating(Env::Default(), dir / "no" / "such", "x"));
    EXPECT_FALSE(AppendToFile(Env::Default(), dir / "no" / "such", "x"));

    FaultEnv env;
    // A budget of 1 byte lets only part of "xyz" through.
    env.write_budget = 1;
    EXPECT_FALSE(AppendToFile(env, p, "xyz"));  // a short write is reported
}

TEST(TextFileIo, ManySmallAppendsAreAllWritten) {
    ScratchDir dir;
    const fs::path p = dir / "big";
    // Writes through a WritableFile directly. 50000 tiny Appends and then one 100000-byte Append
    // cross the writer's buffer boundaries in both directions.
    auto file = Env::Default().NewWritableFile(p);
    ASSERT_TRUE(file);
    std::string expected;
    for (int i = 0; i < 50000; ++i) {
        const std::string piece = std::to_string(i) + "\r\n";
        ASSERT_TRUE(file->Append(piece));
        expected += piece;
    }
    ASSERT_TRUE(file->Append(std::string(100000, 'q')));
    expected += std::string(100000, 'q');
    // Close must flush whatever is still buffered, so the content is compared only after it
    // succeeds.
    ASSERT_TRUE(file->Close());
    EXPECT_EQ(ReadBytes(p), expected);
}

TEST(TextFileIo, CyrillicFileNames) {
    ScratchDir dir;
    // The name must round-trip: from Windows-1251 bytes to a path, to UTF-8, and back to the same
    // bytes. The last check does the same for a full path with a non-ASCII folder.
    const std::string name_cp1251 = Cp("Диалог №1.txt");
    const fs::path p = dir.path() / PathFromCp1251(name_cp1251);
    EXPECT_EQ(PathToUtf8(p.filename()), "Диалог №1.txt");
    ASSERT_TRUE(WriteFileAtomically(Env::Default(), p, "x"));
    EXPECT_TRUE(fs::exists(dir / fs::path(u8"Диалог №1.txt")));
    EXPECT_EQ(PathFromUtf8("Диалог №1.txt"), fs::path(u8"Диалог №1.txt"));
    EXPECT_EQ(PathToCp1251(p.filename()), name_cp1251);
    EXPECT_EQ(PathToCp1251(PathFromCp1251(Cp("/tmp/папка/mind.dat"))), Cp("/tmp/папка/mind.dat"));
}

TEST(TextFileIo, ReadsOnlyRegularFilesWithinTheLimit) {
    ScratchDir dir;
    WriteBytes(dir / "small", "abc\r\ndef");
    WriteBytes(dir / "big", std::string(5000, 'x'));
    testing::TestPipe pipe(dir / "pipe");  // no writer: an open would wait
    ASSERT_FALSE(pipe.path().empty());
    struct Case {
        const char* what;
        fs::path path;
        ReadResult expected;
        std::string content;
    };
    std::vector<Case> cases = {
        {"plain file", dir / "small", ReadResult::kOk, "abc\r\ndef"},
        {"at the limit", dir / "big", ReadResult::kOk, std::string(5000, 'x')},
        {"missing", dir / "missing", ReadResult::kCannotRead, ""},
        {"folder", dir.path(), ReadResult::kNotAFile, ""},
        {"named pipe", pipe.path(), ReadResult::kNotAFile, ""},
#ifdef _WIN32
        {"device", "NUL", ReadResult::kNotAFile, ""},
#else
        {"endless device", "/dev/zero", ReadResult::kNotAFile, ""},
#endif
    };
#ifndef _WIN32
    // Symbolic links need a privilege on Windows.
    fs::create_symlink(dir / "small", dir / "link");
    cases.push_back({"link to a file", dir / "link", ReadResult::kOk, "abc\r\ndef"});
#endif
    FaultEnv env;
    // A read_limit of 5000 equals the size of big, so a file exactly at the limit is read.
    // Lowering it to 4999 below turns the same file into kTooLarge.
    env.read_limit = 5000;
    for (const auto& c : cases) {
        // out starts as "old" and must end equal to the case's content, which is empty on every
        // failure, so a refused read clears it.
        std::string out = "old";
        ReadResult why = ReadResult::kOk;
        EXPECT_EQ(env.ReadFile(c.path, &out, &why), c.expected == ReadResult::kOk) << c.what;
        EXPECT_EQ(why, c.expected) << c.what;
        EXPECT_EQ(out, c.content) << c.what;
    }
    env.read_limit = 4999;
    std::string out;
    ReadResult why = ReadResult::kOk;
    EXPECT_FALSE(env.ReadFile(dir / "big", &out, &why));
    EXPECT_EQ(why, ReadResult::kTooLarge);
    EXPECT_TRUE(out.empty());
    // The real limit is at least 16u << 20 = 16777216 bytes.
    EXPECT_GE(MemoryReadLimit(), 16u << 20);
}

TEST(TextFileIo, ReadsPartsOfAFile) {
    ScratchDir dir;
    WriteBytes(dir / "f", "0123456789");
    struct Case {
        std::uint64_t offset, max;
        bool whole;
        ReadResult expected;
        const char* content;
    };
    // Traced on the 10-byte file: offset 10 or 20 is at or past the end and gives kOk with nothing
    // read. With whole set, max 9 gives kTooLarge because 10 bytes remain. From offset 3 exactly 7
    // remain, so max 7 succeeds.
    const Case cases[] = {
        {0, 4, false, ReadResult::kOk, "0123"},       {9, 1, false, ReadResult::kOk, "9"},
        {10, 1, false, ReadResult::kOk, ""},          {20, 5, false, ReadResult::kOk, ""},
        {0, 10, true, ReadResult::kOk, "0123456789"}, {0, 9, true, ReadResult::kTooLarge, ""},
        {3, 7, true, ReadResult::kOk, "3456789"},
    };
    for (const auto& c : cases) {
        std::string out = "old";
        EXPECT_EQ(Env::Default().ReadRegularFile(dir / "f", c.offset, c.max, c.whole, &out),
                  c.expected)
            << c.offset << " " << c.max;
        EXPECT_EQ(out, c.content) << c.offset << " " << c.max;
    }
}

// Records the permission bits each temporary file had right after creation.
class ModeSpyEnv : public FaultEnv {
  public:
    // Permission bits of each temporary file, in creation order, masked to 0777.
    std::vector<unsigned> modes;
    std::unique_ptr<WritableFile> NewTempFile(const fs::path& path, unsigned mode) override {
        auto file = FaultEnv::NewTempFile(path, mode);
        // The stat runs right after creation, before any later permission change, and only when
        // both the open and the stat succeeded.
        if (const auto stamp = Env::Default().StatFile(path); file && stamp)
            modes.push_back(stamp->mode & 0777);
        return file;
    }
};

TEST(TextFileIo, ReplacingGoesThroughLinksAndKeepsPermissionsFromTheStart) {
    if (const char* why = testing::PermissionBitsAbsent())
        GTEST_SKIP() << why << "; symbolic links need a privilege there";
    struct Case {
        const char* what;
        bool link;
        bool relative_link;
        fs::perms mode;
    };
    const Case cases[] = {
        {"private file", false, false, fs::perms::owner_read | fs::perms::owner_write},
        {"link, absolute", true, false, fs::perms::owner_read | fs::perms::owner_write},
        {"link, relative", true, true,
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        fs::create_directory(dir / "real");
        const fs::path target = dir / "real" / "mind.dat";
        WriteBytes(target, "old");
        fs::permissions(target, c.mode);
        fs::path p = target;
        if (c.link) {
            p = dir / "mind.dat";
            // The relative target "real/mind.dat" resolves against the link's own folder, dir.
            fs::create_symlink(c.relative_link ? fs::path("real/mind.dat") : target, p);
        }
        ModeSpyEnv env;
        ASSERT_TRUE(WriteFileAtomically(env, p, "new")) << c.what;
        EXPECT_EQ(ReadBytes(target), "new") << c.what;
        EXPECT_EQ(fs::is_symlink(p), c.link) << c.what;
        EXPECT_EQ(fs::status(target).permissions(), c.mode) << c.what;
        ASSERT_EQ(env.modes.size(), 1u) << c.what;
        // Any bit set in the temporary but not in the target fails the check. For example, a
        // target of 0600 and a temporary of 0644 leaves 0044.
        EXPECT_EQ(env.modes[0] & ~static_cast<unsigned>(c.mode), 0u)
            << c.what << ": the temporary file was more open than the file";
        // No temporary is left in the folder of the real target.
        EXPECT_EQ(Names(dir / "real"), std::vector<std::string>{"mind.dat"}) << c.what;
    }
}

TEST(TextFileIo, StaleTemporaryFilesOfDeadProcessesAreRemoved) {
    ScratchDir dir;
    // A process that has ended: its id is free (until reused, which the
    // few milliseconds of this test do not see).
    testing::OtherProcess ended;
    // Ending the first process before starting the second keeps the two ids distinct.
    ended.End();
    testing::OtherProcess running;
    ASSERT_GT(ended.id(), 0);
    ASSERT_GT(running.id(), 0);
    const std::string dead = std::to_string(ended.id());
    const std::string alive = std::to_string(running.id());
    const std::string own = std::to_string(testing::OwnProcessId());
    struct Case {
        std::string name;
        bool removed;
    };
    // Only names of the form mind.dat.tmp-<id>-<digits>, whose id is a dead process or this
    // process, are removed. A missing counter, a non-numeric part, another base name or another
    // suffix keeps the file.
    const Case cases[] = {
        {"mind.dat.tmp-" + dead + "-0", true},
        {"mind.dat.tmp-" + dead + "-17", true},
        {"mind.dat.tmp-" + own + "-3", true},     // left by an earlier process with this id
        {"mind.dat.tmp-" + alive + "-0", false},  // a save under way in another program
        {"mind.dat.tmp-" + dead, false},
        {"mind.dat.tmp-" + dead + "-0x", false},
        {"mind.dat.tmp-x-0", false},
        {"other.dat.tmp-" + dead + "-0", false},
        {"mind.dat.bak", false},
        {"mind.dat", false},
    };
    for (const auto& c : cases)
        WriteBytes(dir / c.name, "x");
    fs::create_directory(dir / "sub");
    // This file sits in a subfolder, and it must survive because only the target's own folder is
    // scanned.
    WriteBytes(dir / "sub" / ("mind.dat.tmp-" + dead + "-0"), "x");  // another folder

    // The expected count is 3: the two names with the dead id and the one with this process's id.
    EXPECT_EQ(RemoveStaleTempFiles(Env::Default(), dir / "mind.dat"), 3);
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::exists(dir / "sub" / ("mind.dat.tmp-" + dead + "-0")));
}

TEST(TextFileIo, AppendRecordIsWholeOrNothingAndStartsOnANewLine) {
    struct Case {
        const char* what;
        const char* before;  // nullptr: no file
        long long budget;
        bool fail_open;
        bool ok;
        std::string after;
    };
    // A budget of -1 sets no write limit. A file ending mid-line or with a lone CR first gets a
    // line end, so "old\r" becomes "old\r\n" rather than "old\r\r\n". With a budget of 3, part of
    // the record could go through, yet the file ends as it began.
    const Case cases[] = {
        {"new file", nullptr, -1, false, true, "r1\r\nr2\r\n"},
        {"ends with a line end", "old\r\n", -1, false, true, "old\r\nr1\r\nr2\r\n"},
        {"ends mid-line", "old", -1, false, true, "old\r\nr1\r\nr2\r\n"},
        {"ends with CR", "old\r", -1, false, true, "old\r\nr1\r\nr2\r\n"},
        {"disk full halfway", "old\r\n", 3, false, false, "old\r\n"},
        {"disk full at once", "old", 0, false, false, "old"},
        {"cannot open", "old\r\n", -1, true, false, "old\r\n"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        const fs::path p = dir / "chatlog.txt";
        if (c.before)
            WriteBytes(p, c.before);
        FaultEnv env;
        env.write_budget = c.budget;
        env.fail_open_write = c.fail_open;
        EXPECT_EQ(AppendRecord(env, p, "r1\r\nr2\r\n"), c.ok) << c.what;
        EXPECT_EQ(ReadBytes(p), c.after) << c.what;
    }
    ScratchDir dir;
    testing::TestPipe pipe(dir / "pipe");
    ASSERT_FALSE(pipe.path().empty());
    EXPECT_FALSE(AppendRecord(Env::Default(), pipe.path(), "x\r\n"));  // refused, not waited on
}

}  // namespace
}  // namespace tn3
