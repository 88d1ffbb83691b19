// MemEnv: files in memory for the fuzz targets, so that every input is a
// file of its own without touching the disk (a disk write per input, with its
// flush, would make the targets a hundred times slower).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "text/file_io.h"

namespace tn3::fuzz {

// A map from path to content serves as the file system. Writable files append straight into the
// map's strings, so whatever the code under test writes can be read back through the same env.
class MemEnv : public Env {
  public:
    std::map<std::filesystem::path, std::string> files;

    // Makes the input the content of the named file; returns its path.
    std::filesystem::path Put(const char* name, const std::uint8_t* data, std::size_t size) {
        // Clearing the map drops everything the previous input left, including files the code
        // under test wrote, so each run starts with the one file.
        files.clear();
        const std::filesystem::path p = std::filesystem::path("/fuzz") / name;
        files[p].assign(reinterpret_cast<const char*>(data), size);
        return p;
    }

    ReadResult ReadRegularFile(const std::filesystem::path& path, std::uint64_t offset,
                               std::uint64_t max_bytes, bool whole, std::string* out) override {
        out->clear();
        const auto it = files.find(path);
        if (it == files.end())
            return ReadResult::kCannotRead;
        const std::string& s = it->second;
        // An offset past the end gives 0 bytes available. Example: for a 10-byte file at offset 4
        // with max_bytes 3, a partial read returns bytes 4 to 6, while a whole read returns
        // kTooLarge because 6 > 3.
        const std::uint64_t available = s.size() > offset ? s.size() - offset : 0;
        if (whole && available > max_bytes)
            return ReadResult::kTooLarge;
        if (available > 0)
            out->assign(s, static_cast<std::size_t>(offset),
                        static_cast<std::size_t>(std::min(available, max_bytes)));
        return ReadResult::kOk;
    }
    // 1u << 20 is 1048576 bytes.
    std::uint64_t ReadLimit() override { return 1u << 20; }
    std::optional<FileStamp> StatFile(const std::filesystem::path& path) override {
        const auto it = files.find(path);
        if (it == files.end())
            return std::nullopt;
        FileStamp s;
        s.size = it->second.size();
        s.mode = 0100644;  // a regular file
        return s;
    }
    std::unique_ptr<WritableFile> NewWritableFile(const std::filesystem::path& path) override {
        // A new writable file starts empty, whereas an appendable one keeps its earlier content.
        files[path].clear();
        // std::map keeps an element's address when other keys are inserted, so the pointer handed
        // to File stays valid while this entry stays in the map.
        return std::make_unique<File>(&files[path]);
    }
    std::unique_ptr<WritableFile> NewAppendableFile(const std::filesystem::path& path) override {
        return std::make_unique<File>(&files[path]);
    }
    std::unique_ptr<WritableFile> NewTempFile(const std::filesystem::path& path,
                                              unsigned) override {
        // An existing path makes this return null rather than reuse the file.
        if (files.count(path))
            return nullptr;
        return std::make_unique<File>(&files[path]);
    }
    bool TruncateFile(const std::filesystem::path& path, std::uint64_t size) override {
        const auto it = files.find(path);
        if (it == files.end())
            return false;
        // Taking the minimum means the call can only shorten a file; a larger size leaves the
        // content unchanged.
        it->second.resize(
            static_cast<std::size_t>(std::min<std::uint64_t>(size, it->second.size())));
        return true;
    }
    bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) override {
        const auto it = files.find(from);
        if (it == files.end())
            return false;
        // The content is moved out before erase invalidates the iterator, and any existing file at
        // the target path is replaced.
        std::string content = std::move(it->second);
        files.erase(it);
        files[to] = std::move(content);
        return true;
    }
    bool RemoveFile(const std::filesystem::path& path) override { return files.erase(path) > 0; }
    bool FileExists(const std::filesystem::path& path) override { return files.count(path) > 0; }

  private:
    class File : public WritableFile {
      public:
        explicit File(std::string* target) : target_(target) {}
        bool Append(std::string_view data) override {
            target_->append(data);
            return true;
        }
        bool Close() override { return true; }

      private:
        std::string* target_;
    };
};

}  // namespace tn3::fuzz
