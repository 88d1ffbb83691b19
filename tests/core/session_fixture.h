// A ChatSession in a scratch directory that holds its own settings file and
// mind file, driven through the fake Shell. Texts in and out are UTF-8; the
// files are written in Windows-1251 with CR LF, as the program keeps them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/chat_session.h"
#include "cp_text.h"
#include "fake_shell.h"
#include "fault_env.h"
#include "scratch_dir.h"
#include "text/cp1251.h"
#include "text/file_io.h"

namespace tn3::testing {

// Lines joined with CR LF, in Windows-1251.
inline std::string FileText(const std::vector<std::string>& utf8_lines) {
    std::string out;
    for (const auto& l : utf8_lines)
        out += Utf8ToCp(l) + "\r\n";
    return out;
}

inline std::string ReadAll(const std::filesystem::path& p) {
    std::string s;
    Env::Default().ReadFile(p, &s);
    return s;
}

class SessionFixture : public ::testing::Test {
  protected:
    ScratchDir dir;
    FakeShell shell;
    FaultEnv env;
    std::unique_ptr<ChatSession> session;

    std::filesystem::path MindPath() const { return dir / "mind.dat"; }

    void WriteIni(const std::vector<std::string>& utf8_lines) {
        WriteFileTruncating(Env::Default(), dir / "tn3.ini", FileText(utf8_lines));
    }
    void WriteMind(const std::vector<std::string>& utf8_lines) {
        WriteFileTruncating(Env::Default(), MindPath(), FileText(utf8_lines));
    }
    bool Start() {
        session = std::make_unique<ChatSession>(shell, dir.path(), env);
        return session->Start();
    }
    // Types the line into the input field and presses Enter.
    void Say(const std::string& utf8) {
        shell.input = Utf8ToCp(utf8);
        session->OnGetReply();
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const auto& l : session->transcript().lines())
            out.push_back(CpToUtf8(l.text));
        return out;
    }
    template <class List>
    std::vector<std::string> Utf8(const List& list) const {
        std::vector<std::string> out;
        for (const auto& s : list)
            out.push_back(CpToUtf8(std::string(s)));
        return out;
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> out;
        for (const auto& b : shell.boxes)
            out.push_back(CpToUtf8(b.text));
        return out;
    }
};

}  // namespace tn3::testing
