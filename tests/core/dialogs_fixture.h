// A scratch directory for the dialog tests: files are written there as
// Windows-1251 bytes, read back whole, and the directory is removed at the end.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "text/file_io.h"

namespace tn3::testing {

class ScratchDir {
  public:
    ScratchDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name =
            std::string("tn3_dialogs_") + info->test_suite_name() + "_" + info->name();
        for (char& c : name) {
            if (c == '/')
                c = '_';
        }
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    static void Write(const std::filesystem::path& p, const std::string& bytes) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

  private:
    std::filesystem::path path_;
};

// The real file system, except that reads of the paths in fail_read and
// replacements of the paths in fail_replace fail, as a locked file or a full
// disk would make them.
class FlakyEnv : public Env {
  public:
    std::set<std::filesystem::path> fail_read;
    std::set<std::filesystem::path> fail_replace;

    bool ReadFile(const std::filesystem::path& path, std::string* out) override {
        if (fail_read.count(path))
            return false;
        return base_.ReadFile(path, out);
    }
    std::unique_ptr<WritableFile> NewWritableFile(const std::filesystem::path& path) override {
        return base_.NewWritableFile(path);
    }
    std::unique_ptr<WritableFile> NewAppendableFile(const std::filesystem::path& path) override {
        return base_.NewAppendableFile(path);
    }
    bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) override {
        if (fail_replace.count(to))
            return false;
        return base_.RenameFile(from, to);
    }
    bool RemoveFile(const std::filesystem::path& path) override { return base_.RemoveFile(path); }
    bool FileExists(const std::filesystem::path& path) override { return base_.FileExists(path); }

  private:
    Env& base_ = Env::Default();
};

}  // namespace tn3::testing
