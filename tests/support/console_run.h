// ConsoleRun: a test fixture that runs the built tn3-console end to end in a
// scratch directory of its own. The program is copied into the directory (so
// its settings and mind file are the ones a test writes there) and runs from
// the subdirectory "work", so the files a command names relative to the
// current directory land apart from the program's own. Standard input comes
// from a file; the run must leave nothing on standard error unless the test
// takes what it printed there. HOME is a folder of the scratch directory, so a
// run that finds no files beside the program never touches the user's own folders.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "file_bytes.h"
#include "scratch_dir.h"

namespace tn3::testing {

class ConsoleRun : public ::testing::Test {
  protected:
    ScratchDir dir;
    std::filesystem::path work;  // the current directory of the run, apart from the program's

    void SetUp() override {
        namespace fs = std::filesystem;
        fs::copy_file(fs::path(TN3_BIN_DIR) / "tn3-console", dir / "tn3-console");
        work = dir / "work";
        fs::create_directory(work);
    }

    // Pipes the bytes in; returns the exit status, the output in `out` (UTF-8).
    // With a pause, standard input stays open and silent that long first.
    // With err, standard error is returned there instead of checked empty.
    int Run(const std::string& input, std::string* out, const char* pause = nullptr,
            std::string* err = nullptr) {
        namespace fs = std::filesystem;
        WriteBytes(dir / "in.txt", input);
        const std::string feed =
            pause ? std::string("(sleep ") + pause + "; cat ../in.txt) | " : std::string();
        const std::string cmd = "cd '" + work.string() + "' && " + feed +
                                "env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME='" +
                                (dir / "home").string() + "' ../tn3-console" +
                                (pause ? "" : " < ../in.txt") + " > ../out.txt 2> ../err.txt";
        const int status = std::system(cmd.c_str());
        *out = ReadBytes(dir / "out.txt");
        fs::remove(dir / "in.txt");
        fs::remove(dir / "out.txt");
        if (err)
            *err = ReadBytes(dir / "err.txt");
        else
            EXPECT_EQ(ReadBytes(dir / "err.txt"), "") << "nothing on standard error";
        fs::remove(dir / "err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

}  // namespace tn3::testing
