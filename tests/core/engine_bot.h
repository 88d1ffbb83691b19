// A small knowledge base with its per-dialog state, for the engine tests.
//
// The mind is built from mind-file lines written in UTF-8 (converted to
// Windows-1251 and loaded with the duplicate check on); questions and answers
// go in and come out as UTF-8 so that tables of cases read naturally.
#pragma once

#include <initializer_list>
#include <string>

#include "cp_text.h"
#include "engine/explain.h"
#include "engine/strategies.h"
#include "mind/mind.h"
#include "mind/mind_file.h"
#include "text/cp1251.h"

namespace tn3::testing {

using StrategyFn = Match (*)(SearchContext&, const std::string&);

// A table row: the user's line and the answer expected ("" for none), UTF-8.
struct LineCase {
    const char* line;
    const char* expected;
};

struct Bot {
    Mind mind;
    StringList history;
    StringList trainCues;
    StringList trainAnswers;
    SearchContext ctx{mind, history, trainCues, trainAnswers, 2};

    Bot(std::initializer_list<const char*> mindLines) {
        std::string content;
        for (const char* line : mindLines) {
            content += line;
            content += "\r\n";
        }
        LoadMindFromContent(mind, Utf8ToCp1251(content), true);
    }

    // Runs one strategy on a UTF-8 line; the answer in UTF-8.
    std::string Ask(StrategyFn search, const char* line) {
        return Cp1251ToUtf8(search(ctx, Utf8ToCp(line)).answer);
    }

    void Said(const char* answer) { history.push_back(Utf8ToCp(answer)); }
    void Teach(const char* cue, const char* answer) {
        trainCues.push_back(Utf8ToCp(cue));
        trainAnswers.push_back(Utf8ToCp(answer));
    }
};

// The explanation of an answer as UTF-8 text, one line each, with records
// named by their position ("at 3").
inline std::string ExplainedAt(const Mind& mind, const std::string& line,
                               const CascadeResult& result) {
    ExplainInput in{mind, line, result, 2, nullptr, {}};
    in.locate = [](Strategy, int position) { return "at " + std::to_string(position); };
    std::string text;
    for (const std::string& l : ExplainAnswer(in)) {
        text += Cp1251ToUtf8(l) + "\n";
    }
    return text;
}

}  // namespace tn3::testing
