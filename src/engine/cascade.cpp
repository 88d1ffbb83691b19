// The cascade of strategies in its fixed order, and the small text steps of a
// turn (closing mark, smile).
#include "engine/cascade.h"

#include <iterator>
#include <utility>

#include "engine/reference/strategies.h"
#include "engine/retries.h"
#include "settings/keys.h"

namespace tn3 {

namespace {

// A null stop pointer means the search is never interrupted.
bool Stopped(const SearchContext& ctx) {
    return ctx.stop != nullptr && ctx.stop->load(std::memory_order_relaxed);
}

// Each key gets its own instantiation, which gives every table row a plain function pointer for
// isOn.
template <const IntKey& key>
bool On(const SettingsStore& settings) {
    return IsOn(settings, key);
}

// UseNow is consulted only when training is on.
bool TrainedOn(const SettingsStore& settings) {
    return IsOn(settings, keys::kTrainingOn) && IsOn(settings, keys::kUseNow);
}

// kNoList and kNoPairs fill the unused field of a row; this file never reads a pair row's list or
// a list row's pair kind.
constexpr auto kPairs = RecordSource::Pairs;
constexpr auto kList = RecordSource::List;
constexpr auto kNoList = ListKind::Questions;
constexpr auto kNoPairs = PairKind::Plain;

// The row order is the cascade order. kFirstWeakRow and kFirstEscapeRow below count on KeyWords at
// index 4 and Escapes at index 7, so inserting a row means moving them too.
constexpr StrategyInfo kStrategies[] = {
    {Strategy::Entires, "entires", "[Search] Entires", On<keys::kEntires>, SearchEntires,
     reference::SearchEntires, kPairs, PairKind::Plain, kNoList, true},
    {Strategy::Sentences, "sentences", "[Search] Sentences", On<keys::kSentences>, SearchSentences,
     reference::SearchSentences, kPairs, PairKind::Square, kNoList, true},
    {Strategy::MainWords, "main-words", "[Search] MainWords", On<keys::kMainWords>, SearchMainWords,
     reference::SearchMainWords, kPairs, PairKind::Plain, kNoList, true},
    {Strategy::Trained, "trained", "[Training] On, UseNow", TrainedOn, SearchTrained,
     reference::SearchTrained, RecordSource::Taught, kNoPairs, kNoList, true},
    {Strategy::KeyWords, "key-words", "[Search] KeyWords", On<keys::kKeyWords>, SearchKeyWords,
     reference::SearchKeyWords, kPairs, PairKind::Round, kNoList, true},
    {Strategy::Stems, "stems", "[Search] Stems", On<keys::kStems>, SearchStems,
     reference::SearchStems, kPairs, PairKind::Bar, kNoList, true},
    {Strategy::SpecWords, "special-words", "[Search] SpecWords", On<keys::kSpecWords>,
     SearchSpecWords, reference::SearchSpecWords, kPairs, PairKind::Brace, kNoList, true},
    {Strategy::Escapes, "escapes", "[Search] Escapes", On<keys::kEscapes>, SearchEscapes,
     reference::SearchEscapes, kList, kNoPairs, ListKind::Escapes, false},
    {Strategy::Initials, "initials", "[Search] Initials", On<keys::kInitials>, SearchInitials,
     reference::SearchInitials, kList, kNoPairs, ListKind::Initials, false},
};

// An empty reply with Strategy::None and record -1, flagged as interrupted; any answer already
// found is dropped.
CascadeResult Interrupted() {
    CascadeResult result;
    result.interrupted = true;
    return result;
}

// The rows [first, last) of the table, stopping at the first answer.
CascadeResult RunRows(SearchContext& ctx, const SettingsStore& settings, const std::string& line,
                      StrategyFn StrategyInfo::*search, const StrategyInfo* first,
                      const StrategyInfo* last) {
    // search is a member pointer, so the same loop runs either the indexed searches or their
    // reference scans.
    CascadeResult result;
    for (const StrategyInfo* it = first; it != last; ++it) {
        const StrategyInfo& row = *it;
        // Checked before each row, so a stop set between rows skips the remaining switches and
        // searches.
        if (Stopped(ctx)) {
            return Interrupted();
        }
        // A switch is read only when its row is reached without an answer.
        if (!row.isOn(settings)) {
            continue;
        }
        Match m = (row.*search)(ctx, line);
        // Checked again after the search, so an answer returned while stop was being set is
        // discarded rather than shown.
        if (Stopped(ctx)) {
            return Interrupted();
        }
        // An empty answer passes on to the next row; reply and record are copied out of m before m
        // itself is moved.
        if (!m.answer.empty()) {
            result.reply = m.answer;
            result.strategy = row.strategy;
            result.record = m.record;
            result.match = std::move(m);
            break;
        }
    }
    return result;
}

// A rewording of a taught line is looked for before the key words, stems and
// special words (see RunTaughtWordForms).
constexpr const StrategyInfo* kFirstWeakRow = kStrategies + 4;
// The escapes and initials come after the matching strategies and the retries.
constexpr const StrategyInfo* kFirstEscapeRow = kStrategies + 7;
// One past the last row (Initials), the end of the escape stage.
constexpr const StrategyInfo* kEndRow = kStrategies + std::size(kStrategies);

}  // namespace

std::span<const StrategyInfo> Strategies() {
    return kStrategies;
}

// A linear scan of the nine rows; None and Correction have no row, so they give null.
const StrategyInfo* FindStrategy(Strategy s) {
    for (const StrategyInfo& row : kStrategies) {
        if (row.strategy == s) {
            return &row;
        }
    }
    return nullptr;
}

const char* StrategyName(Strategy s) {
    if (const StrategyInfo* row = FindStrategy(s)) {
        return row->name;
    }
    // Strategies without a table row get fixed names here.
    switch (s) {
        case Strategy::None:
            return "fallback";
        case Strategy::Correction:
            return "correction";
        default:
            return "unknown";
    }
}

CascadeResult RunMatchingStrategies(SearchContext& ctx, const SettingsStore& settings,
                                    const std::string& line) {
    // Rows Entires through SpecWords, without the escapes, the initials and the retries.
    return RunRows(ctx, settings, line, &StrategyInfo::search, kStrategies, kFirstEscapeRow);
}

CascadeResult RunCascade(SearchContext& ctx, const SettingsStore& settings,
                         const std::string& line) {
    // Set before any row, so every search in this turn sees the same fold setting.
    ctx.foldYo = IsOn(settings, keys::kFoldYo);
    CascadeResult result =
        RunRows(ctx, settings, line, &StrategyInfo::search, kStrategies, kFirstWeakRow);
    // Each stage runs only while the reply is still empty and nothing was interrupted. Example:
    // with Entires through Trained silent and KeyWords answering, the taught word forms run first
    // (when ctx.retries is set), rows 4 to 6 then give the KeyWords answer, and the retries and
    // escapes are skipped.
    if (result.reply.empty() && !result.interrupted && ctx.retries && !Stopped(ctx)) {
        result = RunTaughtWordForms(ctx, settings, line);
    }
    if (result.reply.empty() && !result.interrupted && !Stopped(ctx)) {
        result =
            RunRows(ctx, settings, line, &StrategyInfo::search, kFirstWeakRow, kFirstEscapeRow);
    }
    // The retries run only after the weak rows failed as well, and only with ctx.retries set.
    if (result.reply.empty() && !result.interrupted && ctx.retries) {
        result = RunRetries(ctx, settings, line);
    }
    if (result.reply.empty() && !result.interrupted && !Stopped(ctx)) {
        result = RunRows(ctx, settings, line, &StrategyInfo::search, kFirstEscapeRow, kEndRow);
    }
    // A final check turns a stop set during the last stage into an interrupted result, even when
    // an answer was found.
    if (Stopped(ctx)) {
        return Interrupted();
    }
    return result;
}

// The plain scans in the same order; the retries are not part of the reference.
CascadeResult reference::RunCascade(SearchContext& ctx, const SettingsStore& settings,
                                    const std::string& line) {
    ctx.foldYo = IsOn(settings, keys::kFoldYo);
    // All nine rows in one pass, with no taught word forms and no retries between them.
    return RunRows(ctx, settings, line, &StrategyInfo::reference, kStrategies, kEndRow);
}

std::string FindSmile(const std::string& line, const std::vector<std::string>& smiles) {
    for (const std::string& smile : smiles) {
        // An empty item occurs in every line: it ends the search with no smile.
        if (smile.empty()) {
            return std::string();
        }
        // The first smile in list order wins, not the first one in the line: for the list ")",
        // ":)" and the line "ok :)", the result is ")".
        if (line.find(smile) != std::string::npos) {
            return smile;
        }
    }
    return std::string();
}

}  // namespace tn3
