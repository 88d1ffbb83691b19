// The nine search strategies as plain scans: the behaviour the indexed
// strategies of engine/strategies.h must equal for every input.
//
// Each walks its arrays from position 0 for every sentence of the line (last
// sentence first) and cuts every cue into words again, so a search costs time
// in proportion to the knowledge base. Only the tests and the benchmarks call
// them. They obey SearchContext::stop as the indexed ones do.
#pragma once

#include <string>

#include "engine/strategies.h"
#include "settings/settings_store.h"

namespace tn3 {
struct CascadeResult;
}

namespace tn3::reference {

Match SearchEntires(SearchContext& ctx, const std::string& line);
Match SearchSentences(SearchContext& ctx, const std::string& line);
Match SearchMainWords(SearchContext& ctx, const std::string& line);
Match SearchTrained(SearchContext& ctx, const std::string& line);
Match SearchKeyWords(SearchContext& ctx, const std::string& line);
Match SearchStems(SearchContext& ctx, const std::string& line);
Match SearchSpecWords(SearchContext& ctx, const std::string& line);
Match SearchEscapes(SearchContext& ctx, const std::string& line);
Match SearchInitials(SearchContext& ctx, const std::string& line);

// RunCascade with these scans in place of the indexed searches.
CascadeResult RunCascade(SearchContext& ctx, const SettingsStore& settings,
                         const std::string& line);

}  // namespace tn3::reference
