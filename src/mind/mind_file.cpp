#include "mind/mind_file.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tn3 {

namespace {

// Records go from the parser to the Mind in batches, in file order.
constexpr std::size_t kBatch = 4096;
// A content this large is parsed on a second thread while the records read
// before are added; below it the thread would cost more than it saves.
constexpr std::size_t kSecondThreadFrom = std::size_t{1} << 20;

using Batch = std::vector<MindRecord>;

// Fills the batch with the next records, prepared (keyed for the duplicate
// check when asked); false when the content had none left.
bool ParseBatch(RecordParser& parser, bool keyed, Batch& batch) {
    batch.clear();
    MindRecord record;
    while (batch.size() < kBatch && parser.Next(&record)) {
        PrepareRecord(&record, keyed);
        batch.push_back(record);
    }
    return !batch.empty();
}

// Adds a batch in order. With the duplicate check, most of the time of a
// large load is spent waiting for the hash slots of the check, so the slot of
// each record is fetched a few records before it is added.
void AddBatch(Mind& mind, const Batch& batch, bool dupCheck) {
    constexpr std::size_t kAhead = 16;
    const std::size_t n = batch.size();
    if (dupCheck) {
        for (std::size_t i = 0; i < std::min(kAhead, n); ++i) {
            PrefetchRecord(mind, batch[i]);
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (dupCheck && i + kAhead < n) {
            PrefetchRecord(mind, batch[i + kAhead]);
        }
        AddRecord(mind, batch[i], dupCheck);
    }
}

// Parses content on a thread of its own into a few batches that the caller
// takes in file order. The thread only reads the content and writes batches
// reserved beforehand, so it allocates nothing and cannot fail.
class ParsingThread {
  public:
    ParsingThread(std::string_view content, bool keyed) : parser_(content), keyed_(keyed) {
        for (Batch& b : batches_) {
            b.reserve(kBatch);
        }
        thread_ = std::thread([this] { Run(); });
    }
    ParsingThread(const ParsingThread&) = delete;
    ParsingThread& operator=(const ParsingThread&) = delete;
    ~ParsingThread() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    // The next batch, valid until the next call; nullptr after the last.
    const Batch* Next() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (holding_) {  // the caller is done with the batch it had
            ++taken_;
            holding_ = false;
            changed_.notify_all();
        }
        changed_.wait(lock, [this] { return taken_ < filled_ || finished_; });
        if (taken_ == filled_) {
            return nullptr;
        }
        holding_ = true;
        return &batches_[taken_ % kInFlight];
    }

  private:
    static constexpr std::size_t kInFlight = 4;

    void Run() {
        while (true) {
            Batch* batch = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [this] { return stop_ || filled_ - taken_ < kInFlight; });
                if (stop_) {
                    return;
                }
                batch = &batches_[filled_ % kInFlight];
            }
            const bool more = ParseBatch(parser_, keyed_, *batch);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (more) {
                    ++filled_;
                } else {
                    finished_ = true;
                }
            }
            changed_.notify_all();
            if (!more) {
                return;
            }
        }
    }

    RecordParser parser_;
    const bool keyed_;
    std::array<Batch, kInFlight> batches_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t filled_ = 0;  // batches the thread has filled
    std::size_t taken_ = 0;   // batches the caller is done with
    bool holding_ = false;    // the caller has batch number taken_
    bool finished_ = false;   // the content has no records left
    bool stop_ = false;
    std::thread thread_;
};

// Writing: a pair is its cue line (the cue in its kind's brackets) and its
// answer line, a list element its tag line and its own line; every line ends
// in CR LF.

void AppendLine(std::string& out, std::string_view a, std::string_view b = {},
                std::string_view c = {}) {
    out.append(a);
    out.append(b);
    out.append(c);
    out.append("\r\n");
}

struct PairSection {
    PairKind kind;
    std::string_view open;
    std::string_view close;
};
// Bar cues keep their closing bar, so nothing is added after them.
constexpr PairSection kPairSections[] = {{PairKind::Plain, "", ""},
                                         {PairKind::Round, " (", ")"},
                                         {PairKind::Bar, " |", ""},
                                         {PairKind::Brace, " {", "}"},
                                         {PairKind::Square, " [", "]"}};
struct ListSection {
    ListKind kind;
    std::string_view tag;
};
constexpr ListSection kListSections[] = {{ListKind::Questions, kTagQuestion},
                                         {ListKind::Ignored, kTagIgnored},
                                         {ListKind::Escapes, kTagEscape},
                                         {ListKind::Thoughts, kTagThought},
                                         {ListKind::Initials, kTagInitial}};

// The file content in pieces of about kPiece bytes, handed to emit in order;
// stops (false) at the first piece emit refuses. A piece small enough to stay
// in the processor's cache makes writing a large file much quicker than
// building it whole first, and needs no memory the size of the file.
template <class Emit>
bool WriteMindContent(const Mind& mind, Emit emit) {
    constexpr std::size_t kPiece = 512 * 1024;
    std::string piece;
    piece.reserve(kPiece + 4096);
    const auto flushIfFull = [&] {
        if (piece.size() < kPiece) {
            return true;
        }
        const bool ok = emit(std::string_view(piece));
        piece.clear();
        return ok;
    };
    for (const PairSection& s : kPairSections) {
        const TextList& cues = mind.Cues(s.kind);
        const TextList& answers = mind.Answers(s.kind);
        const std::size_t n = std::min(cues.size(), answers.size());
        for (std::size_t k = 0; k < n; ++k) {
            AppendLine(piece, s.open, cues[k], s.close);
            AppendLine(piece, answers[k]);
            if (!flushIfFull()) {
                return false;
            }
        }
    }
    for (const ListSection& s : kListSections) {
        for (std::string_view e : mind.List(s.kind)) {
            AppendLine(piece, s.tag);
            AppendLine(piece, e);
            if (!flushIfFull()) {
                return false;
            }
        }
    }
    return piece.empty() || emit(std::string_view(piece));
}

}  // namespace

void LoadMindFromContent(Mind& mind, std::string_view content, bool dupCheck) {
    std::optional<ParsingThread> parsing;
    if (content.size() >= kSecondThreadFrom) {
        try {
            parsing.emplace(content, dupCheck);
        } catch (const std::system_error&) {
            // No thread to be had: parse here, between the additions.
        }
    }
    if (parsing) {
        while (const Batch* batch = parsing->Next()) {
            AddBatch(mind, *batch, dupCheck);
        }
        return;
    }
    RecordParser parser(content);
    Batch batch;
    batch.reserve(std::min(kBatch, content.size() / 2 + 1));
    while (ParseBatch(parser, dupCheck, batch)) {
        AddBatch(mind, batch, dupCheck);
    }
}

bool LoadMind(Mind& mind, const std::filesystem::path& path, bool dupCheck, Env& env,
              ReadResult* why) {
    std::string content;
    if (!env.ReadFile(path, &content, why)) {
        return false;
    }
    // Into an empty Mind (start-up, reload) the file's text is kept whole and
    // the arrays point into it, so the records cost no copies. Merged into a
    // Mind that knows much already, only the records it adds are copied, so
    // a file of known records leaves nothing behind.
    if (mind.RecordCount() == 0) {
        LoadMindFromContent(mind, mind.AdoptText(std::move(content)), dupCheck);
    } else {
        LoadMindFromContent(mind, content, dupCheck);
    }
    return true;
}

std::string SerializeMind(const Mind& mind) {
    // Size the output first, so the text is built in one allocation.
    std::size_t total = 0;
    for (const PairSection& s : kPairSections) {
        const TextList& cues = mind.Cues(s.kind);
        const TextList& answers = mind.Answers(s.kind);
        const std::size_t n = std::min(cues.size(), answers.size());
        for (std::size_t k = 0; k < n; ++k) {
            total += s.open.size() + cues[k].size() + s.close.size() + answers[k].size() + 4;
        }
    }
    for (const ListSection& s : kListSections) {
        for (std::string_view e : mind.List(s.kind)) {
            total += s.tag.size() + e.size() + 4;
        }
    }
    std::string out;
    out.reserve(total);
    WriteMindContent(mind, [&out](std::string_view piece) {
        out.append(piece);
        return true;
    });
    return out;
}

bool SaveMind(Mind& mind, const std::filesystem::path& path, Env& env) {
    mind.Stir();
    return WriteFileAtomically(env, path, [&mind](WritableFile& file) {
        return WriteMindContent(mind,
                                [&file](std::string_view piece) { return file.Append(piece); });
    });
}

}  // namespace tn3
