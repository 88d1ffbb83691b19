// Helpers shared by the knowledge-base tests: a scratch directory and an Env
// whose writes can be made to fail.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include <unistd.h>

#include "text/file_io.h"

namespace tn3::mindtest {

// A fresh directory under the system's temporary directory, removed at the end.
class ScratchDir {
  public:
    ScratchDir() {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("tn3_mind_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteBytes(const std::filesystem::path& path, std::string_view data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

// The real file system, except that a file opened for writing accepts only
// `budget` bytes in all (the write that crosses it stores what fits and fails),
// or cannot be opened at all when openFails is set.
class FailingEnv : public Env {
  public:
    std::size_t budget = static_cast<std::size_t>(-1);
    bool openFails = false;

    bool ReadFile(const std::filesystem::path& path, std::string* out) override {
        return Env::Default().ReadFile(path, out);
    }
    std::unique_ptr<WritableFile> NewWritableFile(const std::filesystem::path& path) override {
        return Wrap(openFails ? nullptr : Env::Default().NewWritableFile(path));
    }
    std::unique_ptr<WritableFile> NewAppendableFile(const std::filesystem::path& path) override {
        return Wrap(openFails ? nullptr : Env::Default().NewAppendableFile(path));
    }
    bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return Env::Default().RenameFile(from, to);
    }
    bool RemoveFile(const std::filesystem::path& path) override {
        return Env::Default().RemoveFile(path);
    }
    bool FileExists(const std::filesystem::path& path) override {
        return Env::Default().FileExists(path);
    }

  private:
    class BudgetFile : public WritableFile {
      public:
        BudgetFile(std::unique_ptr<WritableFile> base, std::size_t* budget)
            : base_(std::move(base)), budget_(budget) {}
        bool Append(std::string_view data) override {
            if (data.size() <= *budget_) {
                *budget_ -= data.size();
                return base_->Append(data);
            }
            base_->Append(data.substr(0, *budget_));
            *budget_ = 0;
            return false;
        }
        bool Close() override { return base_->Close(); }

      private:
        std::unique_ptr<WritableFile> base_;
        std::size_t* budget_;
    };

    std::unique_ptr<WritableFile> Wrap(std::unique_ptr<WritableFile> base) {
        if (!base) {
            return nullptr;
        }
        return std::make_unique<BudgetFile>(std::move(base), &budget);
    }
};

}  // namespace tn3::mindtest
