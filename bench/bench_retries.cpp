// What the retries before the escapes cost a line, with the shipped knowledge
// base (data/mind.dat) and default settings:
//   - a line that a strategy answers as typed: the same with and without the
//     retries (they never run for it);
//   - a line that goes through every retry and still gets an escape line:
//     the extra time over the same line without the retries (most of it is
//     strategies 1 to 7 run again on each changed line);
//   - the same lines with a taught pair in the dialog, which is also
//     compared by word forms before the key words.
// The indexes and the spelling dictionary are built by a first call outside
// the timing, as they are once per session.
// And what the first line nothing answers costs on a generated knowledge base
// of a million records, with the search indexes already built (as they are
// after the first line a strategy answers): the retries' indexes built from
// scratch, with the memory they hold ("retry_MB") and the growth of the
// resident memory over the line ("rss_MB"); once for a line whose words are
// too short to be typos, once for one whose words the spelling retry must
// look up (its word list is then read too).
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTN3_BENCH=ON -DTN3_TESTS=OFF
//   -DTN3_GUI=OFF cmake --build build-bench --target tn3_bench_retries -j2
//   build-bench/bin/tn3_bench_retries
//   build-bench/bin/tn3_bench_retries --benchmark_filter=FirstMiss   # only the 1M lines
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/cascade.h"
#include "engine/mind_index.h"
#include "engine/retries.h"
#include "mind/mind.h"
#include "mind/mind_file.h"
#include "mind_generator.h"
#include "settings/settings_store.h"
#include "text/cp1251.h"

namespace tn3::bench {
namespace {

const Mind& ShippedMind() {
    static const Mind* mind = [] {
        auto* m = new Mind;
        if (!LoadMind(*m, std::filesystem::path(TN3_DATA_DIR) / "mind.dat", true, Env::Default())) {
            std::fprintf(stderr, "cannot load %s/mind.dat\n", TN3_DATA_DIR);
            std::exit(1);
        }
        return m;
    }();
    return *mind;
}

// Lines by UTF-8 text: answered as typed, or by nothing but an escape line.
const char* const kLines[] = {
    "Привет!",                              // whole line
    "Как у тебя сегодня дела?",             // word strategies
    "Зюзябра кукумбер фываолдж прыгомыр.",  // Cyrillic: word forms, spelling
    "Zzqx wwq xqzj.",        // Latin: layout, translit, both readings; nothing answers
    "Qwzx vbnm pflr tkkh.",  // Latin: the same, then a spelling fix and its answer
};

// What answered: the strategy, and the retry when one did.
std::string Label(const CascadeResult& r) {
    return std::string(StrategyName(r.strategy)) +
           (r.retry == Retry::None ? "" : std::string(", retry ") + RetryName(r.retry));
}

// With a taught pair in the dialog, a line that strategies 1 to 4 leave
// unanswered also has the taught pairs compared by word forms.
void Cascade(benchmark::State& state, bool withRetries, bool taught = false) {
    const Mind& mind = ShippedMind();
    const std::string line = Utf8ToCp1251(kLines[state.range(0)]);
    // No settings file: every switch at its default.
    const SettingsStore settings(std::filesystem::temp_directory_path() / "tn3-bench-none.ini");
    StringList history;
    StringList trainCues, trainAnswers;
    if (taught) {
        trainCues.push_back(Utf8ToCp1251("Какая у тебя любимая еда?"));
        trainAnswers.push_back(Utf8ToCp1251("Пельмени со сметаной."));
    }
    RetryState retries;
    SearchContext ctx{mind, history, trainCues, trainAnswers, 2, withRetries ? &retries : nullptr};
    CascadeResult first = RunCascade(ctx, settings, line);
    state.SetLabel(Label(first));
    for (auto _ : state) {
        history.clear();
        CascadeResult r = RunCascade(ctx, settings, line);
        benchmark::DoNotOptimize(r);
    }
}

void BM_CascadeWithoutRetries(benchmark::State& state) {
    Cascade(state, false);
}
void BM_CascadeWithRetries(benchmark::State& state) {
    Cascade(state, true);
}

BENCHMARK(BM_CascadeWithoutRetries)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CascadeWithRetries)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
void BM_CascadeWithATaughtPair(benchmark::State& state) {
    Cascade(state, true, true);
}
BENCHMARK(BM_CascadeWithATaughtPair)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// The first retry of a session: stem indexes, word list and dictionary built.
void BM_FirstRetryOfASession(benchmark::State& state) {
    const Mind& mind = ShippedMind();
    const std::string line = Utf8ToCp1251(kLines[2]);
    const SettingsStore settings(std::filesystem::temp_directory_path() / "tn3-bench-none.ini");
    StringList history;
    const StringList none;
    for (auto _ : state) {
        RetryState retries;
        SearchContext ctx{mind, history, none, none, 2, &retries};
        CascadeResult r = RunCascade(ctx, settings, line);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_FirstRetryOfASession)->Unit(benchmark::kMillisecond)->Iterations(3);

// A generated knowledge base, loaded once, with its search indexes built as
// the default settings read (ё folded).
const Mind& GeneratedMind(std::size_t records) {
    static std::size_t loaded = 0;
    static Mind mind;
    if (loaded != records) {
        mind.ClearMind();
        LoadMindFromContent(mind, GenerateMindFile(records), true);
        loaded = records;
    }
    MindIndex::Of(mind, true);
    return mind;
}

// Lines nothing in the generated knowledge base answers.
const char* const kMissLines[] = {
    "Щэц ъэщ цэъ, юлэ?",            // words too short to be typos
    "Зюзябра кукумбер, фываолдж?",  // words the spelling retry looks up
};

void BM_FirstMissOfASession(benchmark::State& state) {
    const Mind& mind = GeneratedMind(static_cast<std::size_t>(state.range(0)));
    const std::string line = Utf8ToCp1251(kMissLines[state.range(1)]);
    const SettingsStore settings(std::filesystem::temp_directory_path() / "tn3-bench-none.ini");
    StringList history;
    const StringList none;
    double retryMb = 0, rssMb = 0;
    for (auto _ : state) {
        auto retries = std::make_unique<RetryState>();
        SearchContext ctx{mind, history, none, none, 2, retries.get()};
        history.clear();
        const long before = ResidentKb();
        CascadeResult r = RunCascade(ctx, settings, line);
        benchmark::DoNotOptimize(r);
        state.PauseTiming();
        // The first run shows the growth; later ones reuse what it freed.
        rssMb = std::max(rssMb, static_cast<double>(ResidentKb() - before) / 1024.0);
        state.SetLabel(Label(r));
        retryMb = static_cast<double>(retries->MemoryUsage()) / 1048576.0;
        retries.reset();
        state.ResumeTiming();
    }
    state.counters["retry_MB"] = retryMb;
    state.counters["rss_MB"] = rssMb;
}
BENCHMARK(BM_FirstMissOfASession)
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->ArgNames({"records", "line"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace tn3::bench

BENCHMARK_MAIN();
