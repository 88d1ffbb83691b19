// FaultEnv: the real file system with faults switched on by a test. It can
// refuse to open files, fail a write after a given number of bytes (leaving
// the bytes before it on disk, as a full disk does), fail Close, a rename, a
// truncation or a read, lower the read limit, or throw from a read (as a
// failed allocation would). Every file name it was asked to open for writing
// is recorded.
#pragma once

#include <filesystem>
#include <memory>
#include <new>
#include <optional>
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
    // When set, the budget binds only writes to this file (a full disk met
    // by one writer of several).
    std::filesystem::path budget_path;
    bool fail_open_write = false;
    bool fail_close = false;
    bool fail_rename = false;
    bool fail_read = false;
    bool fail_truncate = false;
    bool throw_on_read = false;  // the next read throws std::bad_alloc
    long long read_limit = -1;   // negative: the real limit
    std::vector<std::filesystem::path> opened_for_write;

    ReadResult ReadRegularFile(const std::filesystem::path& path, std::uint64_t offset,
                               std::uint64_t max_bytes, bool whole, std::string* out) override {
        if (throw_on_read) {
            throw_on_read = false;
            throw std::bad_alloc();
        }
        if (fail_read) {
            out->clear();
            return ReadResult::kCannotRead;
        }
        return Env::Default().ReadRegularFile(path, offset, max_bytes, whole, out);
    }
    std::uint64_t ReadLimit() override {
        return read_limit >= 0 ? static_cast<std::uint64_t>(read_limit) : Env::ReadLimit();
    }
    std::optional<FileStamp> StatFile(const std::filesystem::path& path) override {
        return Env::Default().StatFile(path);
    }
    bool TruncateFile(const std::filesystem::path& path, std::uint64_t size) override {
        if (fail_truncate)
            return false;
        return Env::Default().TruncateFile(path, size);
    }
    std::unique_ptr<WritableFile> NewTempFile(const std::filesystem::path& path,
                                              unsigned mode) override {
        opened_for_write.push_back(path);
        if (fail_open_write)
            return nullptr;
        return Wrap(Env::Default().NewTempFile(path, mode), path);
    }
    std::unique_ptr<WritableFile> NewWritableFile(const std::filesystem::path& path) override {
        opened_for_write.push_back(path);
        if (fail_open_write)
            return nullptr;
        return Wrap(Env::Default().NewWritableFile(path), path);
    }
    std::unique_ptr<WritableFile> NewAppendableFile(const std::filesystem::path& path) override {
        opened_for_write.push_back(path);
        if (fail_open_write)
            return nullptr;
        return Wrap(Env::Default().NewAppendableFile(path), path);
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
        File(FaultEnv* env, std::unique_ptr<WritableFile> real, bool budgeted)
            : env_(env), real_(std::move(real)), budgeted_(budgeted) {}
        bool Append(std::string_view data) override {
            if (!budgeted_)
                return real_->Append(data);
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
        bool budgeted_;
    };

    std::unique_ptr<WritableFile> Wrap(std::unique_ptr<WritableFile> real,
                                       const std::filesystem::path& path) {
        if (!real)
            return nullptr;
        return std::make_unique<File>(this, std::move(real),
                                      budget_path.empty() || budget_path == path);
    }
};

}  // namespace tn3::testing
