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

#include <chrono>
#include <filesystem>
#include <string>

#include "file_bytes.h"
#include "run_program.h"
#include "scratch_dir.h"
#include "text/file_io.h"

namespace tn3::testing {

class ConsoleRun : public ::testing::Test {
  protected:
    ScratchDir dir;
    std::filesystem::path work;  // the current directory of the run, apart from the program's
    std::filesystem::path program;

    void SetUp() override {
        namespace fs = std::filesystem;
        program = dir / BuiltProgram("tn3-console").filename();
        fs::copy_file(BuiltProgram("tn3-console"), program);
        work = dir / "work";
        fs::create_directory(work);
    }

    // The copied program run from `work` on in.txt, with its output in
    // out.txt and err.txt, and HOME in the scratch directory.
    ProgramRun StandardRun() const {
        ProgramRun run{program, {}, work, dir / "in.txt", dir / "out.txt", dir / "err.txt"};
        run.env = {{"XDG_CONFIG_HOME", std::nullopt},
                   {"XDG_DATA_HOME", std::nullopt},
                   {"HOME", PathToUtf8(dir / "home")}};
        return run;
    }

    // Pipes the bytes in; returns the exit status, the output in `out` (UTF-8).
    // With a pause (in seconds), standard input stays open and silent that
    // long first. With err, standard error is returned there instead of
    // checked empty.
    int Run(const std::string& input, std::string* out, const char* pause = nullptr,
            std::string* err = nullptr) {
        namespace fs = std::filesystem;
        WriteBytes(dir / "in.txt", input);
        ProgramRun run = StandardRun();
        if (pause)
            run.pause = std::chrono::milliseconds(static_cast<long>(std::stod(pause) * 1000));
        const int status = RunProgram(run);
        *out = ReadBytes(dir / "out.txt");
        fs::remove(dir / "in.txt");
        fs::remove(dir / "out.txt");
        if (err)
            *err = ReadBytes(dir / "err.txt");
        else
            EXPECT_EQ(ReadBytes(dir / "err.txt"), "") << "nothing on standard error";
        fs::remove(dir / "err.txt");
        return status;
    }
};

}  // namespace tn3::testing
