// The cascade of strategies in its fixed order, and the small text steps of a
// turn (closing mark, smile).
#include "engine/cascade.h"

#include "settings/keys.h"

namespace tn3 {

namespace {

using StrategyFn = Match (*)(SearchContext&, const std::string&);

// Whether a row's switch is on, read from the settings file now.
bool SwitchOn(const SettingsStore& settings, Strategy s) {
    switch (s) {
        case Strategy::Entires:
            return IsOn(settings, keys::kEntires);
        case Strategy::Sentences:
            return IsOn(settings, keys::kSentences);
        case Strategy::MainWords:
            return IsOn(settings, keys::kMainWords);
        case Strategy::Trained:
            // UseNow is consulted only when training is on.
            return IsOn(settings, keys::kTrainingOn) && IsOn(settings, keys::kUseNow);
        case Strategy::KeyWords:
            return IsOn(settings, keys::kKeyWords);
        case Strategy::Stems:
            return IsOn(settings, keys::kStems);
        case Strategy::SpecWords:
            return IsOn(settings, keys::kSpecWords);
        case Strategy::Escapes:
            return IsOn(settings, keys::kEscapes);
        case Strategy::Initials:
            return IsOn(settings, keys::kInitials);
        case Strategy::None:
        case Strategy::Correction:
            break;
    }
    return false;
}

struct Row {
    Strategy strategy;
    StrategyFn search;
};

constexpr Row kRows[] = {
    {Strategy::Entires, SearchEntires},     {Strategy::Sentences, SearchSentences},
    {Strategy::MainWords, SearchMainWords}, {Strategy::Trained, SearchTrained},
    {Strategy::KeyWords, SearchKeyWords},   {Strategy::Stems, SearchStems},
    {Strategy::SpecWords, SearchSpecWords}, {Strategy::Escapes, SearchEscapes},
    {Strategy::Initials, SearchInitials},
};

}  // namespace

const char* StrategyName(Strategy s) {
    switch (s) {
        case Strategy::None:
            return "fallback";
        case Strategy::Entires:
            return "entires";
        case Strategy::Sentences:
            return "sentences";
        case Strategy::MainWords:
            return "main-words";
        case Strategy::Trained:
            return "trained";
        case Strategy::KeyWords:
            return "key-words";
        case Strategy::Stems:
            return "stems";
        case Strategy::SpecWords:
            return "special-words";
        case Strategy::Escapes:
            return "escapes";
        case Strategy::Initials:
            return "initials";
        case Strategy::Correction:
            return "correction";
    }
    return "unknown";
}

CascadeResult RunCascade(SearchContext& ctx, const SettingsStore& settings,
                         const std::string& line) {
    CascadeResult result;
    const auto stopped = [&ctx] { return ctx.stop && ctx.stop->load(std::memory_order_relaxed); };
    CascadeResult interrupted;
    interrupted.interrupted = true;
    for (const Row& row : kRows) {
        if (stopped())
            return interrupted;
        // A switch is read only when its row is reached without an answer.
        if (!SwitchOn(settings, row.strategy)) {
            continue;
        }
        Match m = row.search(ctx, line);
        if (stopped())
            return interrupted;
        if (!m.answer.empty()) {
            result.reply = std::move(m.answer);
            result.strategy = row.strategy;
            result.record = m.record;
            break;
        }
    }
    return result;
}

bool EndsWithMark(const std::string& line) {
    if (line.empty()) {
        return false;
    }
    const char last = line.back();
    return last == '.' || last == '?' || last == '!';
}

std::string FindSmile(const std::string& line, const std::vector<std::string>& smiles) {
    for (const std::string& smile : smiles) {
        // An empty item occurs in every line: it ends the search with no smile.
        if (smile.empty()) {
            return std::string();
        }
        if (line.find(smile) != std::string::npos) {
            return smile;
        }
    }
    return std::string();
}

}  // namespace tn3
