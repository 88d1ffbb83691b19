// Helpers for the window tests: a scratch program folder with a small mind
// file, an Asker that answers boxes and file dialogs from queues, and a guard
// that closes any modal dialog a command opens, so no test ever blocks.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "qt_shell.h"
#include "text/cp1251.h"

namespace tn3::gui::testing {

// Writes UTF-8 text to a file as Windows-1251 with CR LF line ends.
inline void WriteCp1251File(const QString& path, const std::vector<std::string>& lines) {
    std::string data;
    for (const std::string& line : lines) {
        data += Utf8ToCp1251(line) + "\r\n";
    }
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(data.data(), static_cast<qint64>(data.size()));
}

// The whole file turned from Windows-1251 into a QString.
inline QString ReadCp1251File(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = f.readAll();
    return FromCp(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
}

inline std::filesystem::path FsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// A program folder in a temporary directory, with a small mind file.
struct ProgramDir {
    QTemporaryDir dir;

    QString file(const QString& name) const { return dir.filePath(name); }
    std::filesystem::path path() const { return FsPath(dir.path()); }
    void WriteMind() {
        WriteCp1251File(file(QStringLiteral("mind.dat")), {
                                                              "Привет.",
                                                              "Здравствуй!",
                                                              "Как дела?",
                                                              "Хорошо.",
                                                          });
    }
    void WriteSettings(const std::vector<std::string>& lines) {
        WriteCp1251File(file(QStringLiteral("tn3.ini")), lines);
    }
};

// Answers the session's questions from queues (empty queue: No, Cancel) and
// records what was shown and asked.
class ScriptedAsker : public Asker {
  public:
    struct Shown {
        QString caption;
        QString text;
        Icon icon;
    };
    std::deque<bool> yesNo;
    std::deque<std::optional<QString>> files;
    std::vector<Shown> messages;
    std::vector<QString> questions;
    std::vector<FileRequest> fileRequests;

    void Message(QWidget*, const QString& caption, const QString& text, Icon icon) override {
        messages.push_back({caption, text, icon});
    }
    bool YesNo(QWidget*, const QString&, const QString& text) override {
        questions.push_back(text);
        if (yesNo.empty()) {
            return false;
        }
        const bool answer = yesNo.front();
        yesNo.pop_front();
        return answer;
    }
    std::optional<QString> OpenFile(QWidget*, const FileRequest& request) override {
        return Next(request);
    }
    std::optional<QString> SaveFile(QWidget*, const FileRequest& request) override {
        return Next(request);
    }

  private:
    std::optional<QString> Next(const FileRequest& request) {
        fileRequests.push_back(request);
        // No copy of an optional QString: GCC 12 at -O2 warns wrongly
        // (-Wmaybe-uninitialized) on that.
        if (files.empty() || !files.front()) {
            if (!files.empty())
                files.pop_front();
            return std::nullopt;
        }
        const QString answer = *files.front();
        files.pop_front();
        return answer;
    }
};

// While alive, closes every modal dialog shortly after it opens.
class ModalCloser {
  public:
    ModalCloser() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                ++closed;
                w->close();
            }
        });
        timer_.start(20);
    }
    int closed = 0;

  private:
    QTimer timer_;
};

}  // namespace tn3::gui::testing
