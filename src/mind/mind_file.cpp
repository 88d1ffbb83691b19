#include "mind/mind_file.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

namespace tn3 {

namespace {

// Walks the lines of file content without copying them: LF ends a line, one
// CR right before the LF is not part of it, a last line without LF counts.
class LineCursor {
  public:
    explicit LineCursor(std::string_view content) : content_(content) {}

    bool Next(std::string_view* line) {
        if (pos_ >= content_.size()) {
            return false;
        }
        const std::size_t lf = content_.find('\n', pos_);
        if (lf == std::string_view::npos) {
            *line = content_.substr(pos_);
            pos_ = content_.size();
            return true;
        }
        std::size_t end = lf;
        if (end > pos_ && content_[end - 1] == '\r') {
            --end;
        }
        *line = content_.substr(pos_, end - pos_);
        pos_ = lf + 1;
        return true;
    }

  private:
    std::string_view content_;
    std::size_t pos_ = 0;
};

bool HasBrackets(std::string_view line, char open, char close) {
    return line.size() >= 2 && line[0] == ' ' && line[1] == open && line.back() == close;
}

void AddToList(Mind& mind, ListKind kind, std::string_view element, bool dupCheck) {
    if (dupCheck) {
        mind.AppendToListIfNew(kind, element);
    } else {
        mind.AppendToList(kind, element);
    }
}

// Adds a pair; true when it was added.
bool AddPair(Mind& mind, PairKind kind, std::string_view cue, std::string_view answer,
             bool dupCheck) {
    if (dupCheck) {
        return mind.AppendPairIfNew(kind, cue, answer);
    }
    mind.AppendPair(kind, cue, answer);
    return true;
}

// One record of two non-empty lines: the first line decides where the second goes.
void AddRecord(Mind& mind, std::string_view first, std::string_view second, bool dupCheck) {
    if (first == kTagInitial) {
        AddToList(mind, ListKind::Initials, second, dupCheck);
    } else if (first == kTagEscape) {
        AddToList(mind, ListKind::Escapes, second, dupCheck);
    } else if (first == kTagThought) {
        AddToList(mind, ListKind::Thoughts, second, dupCheck);
    } else if (first == kTagIgnored) {
        AddToList(mind, ListKind::Ignored, second, dupCheck);
    } else if (first == kTagQuestion) {
        AddToList(mind, ListKind::Questions, second, dupCheck);
    } else if (HasBrackets(first, '(', ')')) {
        AddPair(mind, PairKind::Round, first.substr(2, first.size() - 3), second, dupCheck);
    } else if (HasBrackets(first, '|', '|')) {
        // The closing bar stays with the cue: it ends the last stem of the list.
        AddPair(mind, PairKind::Bar, first.substr(2), second, dupCheck);
    } else if (HasBrackets(first, '{', '}')) {
        AddPair(mind, PairKind::Brace, first.substr(2, first.size() - 3), second, dupCheck);
    } else if (HasBrackets(first, '[', ']')) {
        AddPair(mind, PairKind::Square, first.substr(2, first.size() - 3), second, dupCheck);
    } else {
        const int pairNumber = static_cast<int>(mind.answers().size());
        if (AddPair(mind, PairKind::Plain, first, second, dupCheck)) {
            mind.AddIndexEntries(first, pairNumber);
        }
    }
}

void AppendLine(std::string& out, std::string_view a, std::string_view b = {},
                std::string_view c = {}) {
    out.append(a);
    out.append(b);
    out.append(c);
    out.append("\r\n");
}

}  // namespace

void LoadMindFromContent(Mind& mind, std::string_view content, bool dupCheck) {
    LineCursor cursor(content);
    std::string_view first;
    while (cursor.Next(&first)) {
        std::string_view second;
        if (!cursor.Next(&second)) {
            second = {};  // a last line without a partner pairs with an empty one
        }
        if (first.empty() || second.empty()) {
            continue;
        }
        AddRecord(mind, first, second, dupCheck);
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
    struct PairSection {
        PairKind kind;
        std::string_view open;
        std::string_view close;
    };
    // Bar cues keep their closing bar, so nothing is added after them.
    static constexpr PairSection kPairs[] = {{PairKind::Plain, "", ""},
                                             {PairKind::Round, " (", ")"},
                                             {PairKind::Bar, " |", ""},
                                             {PairKind::Brace, " {", "}"},
                                             {PairKind::Square, " [", "]"}};
    struct ListSection {
        ListKind kind;
        std::string_view tag;
    };
    static constexpr ListSection kLists[] = {{ListKind::Questions, kTagQuestion},
                                             {ListKind::Ignored, kTagIgnored},
                                             {ListKind::Escapes, kTagEscape},
                                             {ListKind::Thoughts, kTagThought},
                                             {ListKind::Initials, kTagInitial}};

    // Size the output first, so the text is built in one allocation.
    std::size_t total = 0;
    for (const PairSection& s : kPairs) {
        const TextList& cues = mind.Cues(s.kind);
        const TextList& answers = mind.Answers(s.kind);
        const std::size_t n = std::min(cues.size(), answers.size());
        for (std::size_t k = 0; k < n; ++k) {
            total += s.open.size() + cues[k].size() + s.close.size() + answers[k].size() + 4;
        }
    }
    for (const ListSection& s : kLists) {
        for (std::string_view e : mind.List(s.kind)) {
            total += s.tag.size() + e.size() + 4;
        }
    }

    std::string out;
    out.reserve(total);
    for (const PairSection& s : kPairs) {
        const TextList& cues = mind.Cues(s.kind);
        const TextList& answers = mind.Answers(s.kind);
        const std::size_t n = std::min(cues.size(), answers.size());
        for (std::size_t k = 0; k < n; ++k) {
            AppendLine(out, s.open, cues[k], s.close);
            AppendLine(out, answers[k]);
        }
    }
    for (const ListSection& s : kLists) {
        for (std::string_view e : mind.List(s.kind)) {
            AppendLine(out, s.tag);
            AppendLine(out, e);
        }
    }
    return out;
}

bool SaveMind(Mind& mind, const std::filesystem::path& path, Env& env) {
    mind.Stir();
    return WriteFileAtomically(env, path, SerializeMind(mind));
}

}  // namespace tn3
