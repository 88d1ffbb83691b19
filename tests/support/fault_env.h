// FaultEnv: the real file system with faults switched on by a test. It can
// refuse to open files, fail a write after a given number of bytes (leaving
// the bytes before it on disk, as a full disk does), fail Close, a rename or a
// read. Every file name it was asked to open for writing is recorded.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/file_io.h"

namespace tn3::testing {

class FaultEnv : public Env {
  public:
    // Bytes that may still be written through any file of this Env; a write
    // that would pass the limit writes what fits and fails. Negative: no limit.
    long long write_budget = -1;
    bool fail_open_write = false;
    bool fail_close = false;
    bool fail_rename = false;
    bool fail_read = false;
    std::vector<std::filesystem::path> opened_for_write;

    bool ReadFile(const std::filesystem::path& path, std::string* out) override {
        if (fail_read)
            return false;
        return Env::Default().ReadFile(path, out);
    }
    std::unique_ptr<WritableFile> NewWritableFile(const std::filesystem::path& path) override {
        opened_for_write.push_back(path);
        if (fail_open_write)
            return nullptr;
        return Wrap(Env::Default().NewWritableFile(path));
    }
    std::unique_ptr<WritableFile> NewAppendableFile(const std::filesystem::path& path) override {
        opened_for_write.push_back(path);
        if (fail_open_write)
            return nullptr;
        return Wrap(Env::Default().NewAppendableFile(path));
    }
    bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) override {
        if (fail_rename)
            return false;
        return Env::Default().RenameFile(from, to);
    }
    bool RemoveFile(const std::filesystem::path& path) override {
        return Env::Default().RemoveFile(path);
    }
    bool FileExists(const std::filesystem::path& path) override {
        return Env::Default().FileExists(path);
    }
    bool IsReadOnly(const std::filesystem::path& path) override {
        return Env::Default().IsReadOnly(path);
    }

  private:
    class File : public WritableFile {
      public:
        File(FaultEnv* env, std::unique_ptr<WritableFile> real)
            : env_(env), real_(std::move(real)) {}
        bool Append(std::string_view data) override {
            if (env_->write_budget >= 0 &&
                static_cast<long long>(data.size()) > env_->write_budget) {
                real_->Append(data.substr(0, static_cast<std::size_t>(env_->write_budget)));
                env_->write_budget = 0;
                return false;
            }
            if (env_->write_budget >= 0)
                env_->write_budget -= static_cast<long long>(data.size());
            return real_->Append(data);
        }
        bool Close() override {
            const bool ok = real_->Close();
            return ok && !env_->fail_close;
        }

      private:
        FaultEnv* env_;
        std::unique_ptr<WritableFile> real_;
    };

    std::unique_ptr<WritableFile> Wrap(std::unique_ptr<WritableFile> real) {
        if (!real)
            return nullptr;
        return std::make_unique<File>(this, std::move(real));
    }
};

}  // namespace tn3::testing
