#include "mind/mind_file.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace tn3 {

namespace {

void AppendLine(std::string& out, std::string_view a, std::string_view b = {},
                std::string_view c = {}) {
    out.append(a);
    out.append(b);
    out.append(c);
    out.append("\r\n");
}

}  // namespace

void LoadMindFromContent(Mind& mind, std::string_view content, bool dupCheck) {
    RecordParser parser(content);
    if (!dupCheck) {
        MindRecord record;
        while (parser.Next(&record)) {
            AddRecord(mind, record, false);
        }
        return;
    }
    // With the duplicate check, most of the time of a large load is spent
    // waiting for the hash slots of the check. So records are read a few
    // ahead of the one being added, and the slot of each is fetched while the
    // ones before it are added. They are still added one by one, in order.
    constexpr std::size_t kAhead = 16;
    std::array<MindRecord, kAhead> ahead;
    std::size_t read = 0;
    std::size_t added = 0;
    while (true) {
        while (read - added < kAhead && parser.Next(&ahead[read % kAhead])) {
            PrefetchRecord(mind, ahead[read % kAhead]);
            ++read;
        }
        if (added == read) {
            break;
        }
        AddRecord(mind, ahead[added % kAhead], true);
        ++added;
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

namespace {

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
