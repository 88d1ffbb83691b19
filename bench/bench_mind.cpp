// Benchmarks of loading and saving the knowledge base, against the plain
// read-and-split of the same file into lines as a yardstick.
//
//   tn3_bench_mind [benchmark flags]   timings for 10k, 100k and 1M records
//   tn3_bench_mind --memory-report     peak memory of each operation, each
//                                      run in a fresh process, as a multiple
//                                      of the file size
//   tn3_bench_mind --peak OP FILE      one operation in this process (used by
//                                      the report): idle, split, load-dup,
//                                      load-nodup, load-index (load-dup and
//                                      the search indexes), save
//   tn3_bench_mind --generate N FILE   writes the generated file of N records
//
// The cascade benchmarks (BM_Cascade*) run the whole cascade, every switch on,
// on one line per kind of case, the indexed searches paired with the plain
// scans where those finish in reasonable time. BM_ShippedMind runs the cascade
// on data/mind.dat.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/cascade.h"
#include "engine/mind_index.h"
#include "engine/reference/strategies.h"
#include "mind/mind.h"
#include "mind/mind_file.h"
#include "mind_generator.h"
#include "settings/settings_store.h"
#include "text/cp1251.h"
#include "text/file_io.h"
#include "text/lines.h"
#include "text/matching.h"

extern char** environ;

namespace tn3::bench {
namespace {

constexpr long kSizes[] = {10000, 100000, 1000000};

// The scratch directory of this run, removed at exit.
class BenchDir {
  public:
    BenchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tn3-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        path_ = pattern;
    }
    ~BenchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

BenchDir& Dir() {
    static BenchDir dir;
    return dir;
}

bool WriteGenerated(long records, const std::filesystem::path& path) {
    const std::string content = GenerateMindFile(static_cast<std::size_t>(records));
    std::ofstream out(path, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return static_cast<bool>(out);
}

// Runs this program again with the arguments and waits for it. A fresh
// process keeps the generator's and each measurement's memory apart.
bool RunSelf(std::vector<std::string> args) {
    args.insert(args.begin(), "tn3_bench_mind");
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0) {
        std::perror("posix_spawn");
        return false;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The generated mind file of that many records (written at first use).
const std::filesystem::path& MindFileOf(long records) {
    static std::map<long, std::filesystem::path> files;
    auto it = files.find(records);
    if (it == files.end()) {
        const std::filesystem::path path =
            Dir().path() / ("mind_" + std::to_string(records) + ".dat");
        if (!RunSelf({"--generate", std::to_string(records), path.string()})) {
            std::fprintf(stderr, "cannot generate %s\n", path.c_str());
            std::exit(1);
        }
        it = files.emplace(records, path).first;
    }
    return it->second;
}

void SetBytes(benchmark::State& state, const std::filesystem::path& file) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(file)));
}

// Frees what an iteration built outside the timed region. glibc defers part
// of the work of freeing many small blocks to the next large allocation (the
// next iteration's file read); malloc_trim does it now, so each iteration
// pays for what it builds and not for what the previous one freed.
template <class T>
void DropUntimed(benchmark::State& state, T& built) {
    state.PauseTiming();
    built = T();
    ::malloc_trim(0);
    state.ResumeTiming();
}

// The yardstick: read the file and cut it into one std::string per line.
void BM_ReadAndSplit(benchmark::State& state) {
    const std::filesystem::path& file = MindFileOf(state.range(0));
    for (auto _ : state) {
        std::string content;
        Env::Default().ReadFile(file, &content);
        std::vector<std::string> lines = SplitLines(content);
        std::string().swap(content);
        benchmark::DoNotOptimize(lines.data());
        DropUntimed(state, lines);
    }
    SetBytes(state, file);
}

void BM_LoadMind(benchmark::State& state) {
    const std::filesystem::path& file = MindFileOf(state.range(0));
    const bool dupCheck = state.range(1) != 0;
    std::size_t records = 0;
    for (auto _ : state) {
        Mind mind;
        LoadMind(mind, file, dupCheck);
        records = mind.RecordCount();
        benchmark::DoNotOptimize(records);
        DropUntimed(state, mind);
    }
    state.counters["records_kept"] = static_cast<double>(records);
    SetBytes(state, file);
}

// What the load leaves behind costs time to free too (ClearMind before a
// reload): measured on its own.
void BM_ClearMind(benchmark::State& state) {
    const std::filesystem::path& file = MindFileOf(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Mind mind;
        LoadMind(mind, file, true);
        state.ResumeTiming();
        mind.ClearMind();
        ::malloc_trim(0);
    }
}

void BM_SaveMind(benchmark::State& state) {
    const std::filesystem::path& file = MindFileOf(state.range(0));
    Mind mind;
    LoadMind(mind, file, true);
    const std::filesystem::path out = Dir().path() / "saved.dat";
    for (auto _ : state) {
        if (!SaveMind(mind, out)) {
            state.SkipWithError("SaveMind failed");
            break;
        }
    }
    SetBytes(state, out);
}

double Min(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

BENCHMARK(BM_ReadAndSplit)
    ->ArgName("records")
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->ComputeStatistics("min", Min)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMind)
    ->ArgNames({"records", "dupCheck"})
    ->ArgsProduct({{kSizes[0], kSizes[1], kSizes[2]}, {1, 0}})
    ->ComputeStatistics("min", Min)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearMind)
    ->ArgName("records")
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->ComputeStatistics("min", Min)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveMind)
    ->ArgName("records")
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->ComputeStatistics("min", Min)
    ->Unit(benchmark::kMillisecond);

// The cascade on the generated knowledge bases. One mind is kept loaded at a
// time (the one of the size asked last), with its indexes built for the
// reading of ё asked ([Search] FoldYo, on by default), so that no timed
// search rebuilds them.
const Mind& LoadedMind(long records, bool foldYo = true) {
    static long loaded = 0;
    static Mind mind;
    if (loaded != records) {
        mind.ClearMind();
        ::malloc_trim(0);
        LoadMind(mind, MindFileOf(records), true);
        loaded = records;
    }
    MindIndex::Of(mind, foldYo);
    return mind;
}

enum LineCase { kWholeLine, kMainWords, kKeyWords, kMiss, kText10k, kText160k, kCaseCount };
const char* const kCaseNames[] = {"whole-line", "main-words", "key-words",
                                  "miss",       "text-10kB",  "text-160kB"};

// Sentences of a generated file nobody loads: Russian-like text that the
// knowledge bases mostly do not answer, pasted as one line of about `bytes`.
std::string PastedText(std::size_t bytes) {
    static const std::string source = GenerateMindFile(20000);
    std::string text;
    for (const std::string& line : SplitLines(source)) {
        if (line.empty() || line[0] == ' ' || !EndsWithMark(line)) {
            continue;
        }
        if (text.size() + line.size() + 1 > bytes) {
            break;
        }
        text += text.empty() ? "" : " ";
        text += line;
    }
    return text;
}

// The words of the first sentence of text, last first, with its mark.
std::string Reordered(const std::string& text, const TextList& questions) {
    StringList sentences;
    SplitSentences(text, sentences);
    if (sentences.empty()) {
        return text;
    }
    const std::string& first = sentences.back();
    StringList words;
    SplitWords(first, words, questions);
    std::string out;
    for (auto it = words.rbegin(); it != words.rend(); ++it) {
        out += out.empty() ? "" : " ";
        out += *it;
    }
    return out + first.back();
}

std::string LineFor(const Mind& mind, int c) {
    switch (c) {
        case kWholeLine:
            return std::string(mind.cues()[mind.cues().size() / 2]);
        case kMainWords:
            return Reordered(std::string(mind.cues()[mind.cues().size() / 2 + 1]),
                             mind.questions());
        case kKeyWords: {
            StringList words;
            SplitWords(mind.roundCues()[mind.roundCues().size() / 2], words, mind.questions());
            std::string out;
            for (auto it = words.rbegin(); it != words.rend(); ++it) {
                out += (out.empty() ? "" : " ") + *it;
            }
            return Cp("Эх, ") + out + ".";
        }
        case kMiss:
            // Letters the generator never uses; a question, as round cues
            // (statements) answer every statement.
            return Cp("Щэц ъэщ цэъ, юлэ?");
        case kText10k:
            return PastedText(10 * 1024);
        default:
            return PastedText(160 * 1024);
    }
}

// Every switch on: the defaults of a settings file that does not exist.
const SettingsStore& AllOn() {
    static const SettingsStore settings(Dir().path() / "absent.ini");
    return settings;
}

// Every switch on, and [Search] FoldYo as given, in a settings file that
// exists (so that both readings of ё pay the same for reading the switches).
const SettingsStore& WithFoldYo(bool fold) {
    static const SettingsStore* settings[2] = {};
    if (settings[fold] == nullptr) {
        const std::filesystem::path ini = Dir().path() / (fold ? "foldyo1.ini" : "foldyo0.ini");
        std::ofstream(ini, std::ios::binary) << "[Search]\r\nFoldYo=" << (fold ? 1 : 0) << "\r\n";
        settings[fold] = new SettingsStore(ini);
    }
    return *settings[fold];
}

// Times the cascade (indexed, or the plain scans) on one line in a fresh dialog.
CascadeResult TimeCascade(benchmark::State& state, const Mind& mind, const std::string& line,
                          bool plain, const SettingsStore& settings = AllOn()) {
    StringList history;
    const StringList none;
    CascadeResult r;
    for (auto _ : state) {
        history.clear();
        SearchContext ctx{mind, history, none, none, 2};
        r = plain ? reference::RunCascade(ctx, settings, line) : RunCascade(ctx, settings, line);
        benchmark::DoNotOptimize(r.reply.data());
    }
    return r;
}

template <bool kReference>
void BM_Cascade(benchmark::State& state) {
    const Mind& mind = LoadedMind(state.range(0));
    const std::string line = LineFor(mind, static_cast<int>(state.range(1)));
    const CascadeResult r = TimeCascade(state, mind, line, kReference);
    state.SetLabel(std::string(kCaseNames[state.range(1)]) + " -> " + StrategyName(r.strategy) +
                   " #" + std::to_string(r.record) + ", line " + std::to_string(line.size()) +
                   " B");
}

// The same lines at 1M records with ё read as е (FoldYo=1, the default) and
// as a letter of its own (FoldYo=0): what folding costs a search.
void BM_CascadeFoldYo(benchmark::State& state) {
    const bool fold = state.range(1) != 0;
    const Mind& mind = LoadedMind(kSizes[2], fold);
    const std::string line = LineFor(mind, static_cast<int>(state.range(0)));
    const CascadeResult r = TimeCascade(state, mind, line, false, WithFoldYo(fold));
    state.SetLabel(std::string(kCaseNames[state.range(0)]) + " -> " + StrategyName(r.strategy) +
                   " #" + std::to_string(r.record));
}

// The first search builds the indexes: what that costs once after a load,
// with ё read as е (the default) or not.
void BM_BuildIndexes(benchmark::State& state) {
    Mind mind;
    LoadMind(mind, MindFileOf(state.range(0)), true);
    for (auto _ : state) {
        state.PauseTiming();
        mind.derived().ptr.reset();
        ::malloc_trim(0);
        state.ResumeTiming();
        MindIndex::Of(mind, state.range(1) != 0);
    }
}

// The knowledge base shipped with the program, with a pasted text.
void BM_ShippedMind(benchmark::State& state) {
    static Mind mind;
    if (mind.cues().empty()) {
        LoadMind(mind, std::filesystem::path(TN3_DATA_DIR) / "mind.dat", true);
    }
    const std::string line = PastedText(static_cast<std::size_t>(state.range(0)) * 1024);
    const CascadeResult r = TimeCascade(state, mind, line, state.range(1) != 0);
    state.SetLabel(std::string(StrategyName(r.strategy)) + ", line " + std::to_string(line.size()) +
                   " B");
}

// Indexed: every case at every size. Reference: where one call stays within seconds.
void CascadeArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"records", "line"});
    for (long records : kSizes) {
        for (int c = 0; c < kCaseCount; ++c) {
            b->Args({records, c});
        }
    }
}
void ReferenceArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"records", "line"});
    for (int c = 0; c < kCaseCount; ++c) {
        if (c != kText160k) {
            b->Args({kSizes[0], c});
        }
    }
    for (int c : {kWholeLine, kMainWords, kKeyWords, kMiss}) {
        b->Args({kSizes[1], c});
    }
    for (int c : {kWholeLine, kMiss}) {
        b->Args({kSizes[2], c});
    }
}

BENCHMARK(BM_Cascade<false>)
    ->Name("BM_Cascade")
    ->Apply(CascadeArgs)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cascade<true>)
    ->Name("BM_CascadeReference")
    ->Apply(ReferenceArgs)
    ->MinTime(0.05)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CascadeFoldYo)
    ->ArgNames({"line", "foldYo"})
    ->ArgsProduct({{kWholeLine, kMainWords, kKeyWords, kMiss, kText10k}, {1, 0}})
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildIndexes)
    ->ArgNames({"records", "foldYo"})
    ->ArgsProduct({{kSizes[0], kSizes[1], kSizes[2]}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShippedMind)
    ->ArgNames({"kB", "reference"})
    ->Args({160, 0})
    ->Args({160, 1})
    ->Args({10, 0})
    ->Unit(benchmark::kMillisecond);

// Runs one operation and prints: op, peak and resident-after in MB, and both
// as multiples of the file size.
int PeakMode(const std::string& op, const std::filesystem::path& file) {
    const double fileMb = static_cast<double>(std::filesystem::file_size(file)) / 1048576.0;
    std::string content;
    std::vector<std::string> lines;
    Mind mind;
    bool ok = true;
    if (op == "split") {
        ok = Env::Default().ReadFile(file, &content);
        lines = SplitLines(content);
        std::string().swap(content);
    } else if (op == "load-dup" || op == "load-nodup") {
        ok = LoadMind(mind, file, op == "load-dup");
    } else if (op == "load-index") {
        ok = LoadMind(mind, file, true);
        MindIndex::Of(mind);
    } else if (op == "save") {
        ok = LoadMind(mind, file, true) && SaveMind(mind, file.string() + ".saved");
    } else if (op != "idle") {
        std::fprintf(stderr, "unknown operation %s\n", op.c_str());
        return 2;
    }
    const double residentMb = static_cast<double>(ResidentKb()) / 1024.0;
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const double peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::printf("%-11s %9.1f %6.2fx %9.1f %6.2fx%s\n", op.c_str(), peakMb, peakMb / fileMb,
                residentMb, residentMb / fileMb, ok ? "" : "  (failed)");
    return ok ? 0 : 1;
}

int MemoryReport() {
    for (long records : kSizes) {
        const std::filesystem::path& file = MindFileOf(records);
        std::printf("\n%ld records, file %.1f MB\n", records,
                    static_cast<double>(std::filesystem::file_size(file)) / 1048576.0);
        std::printf("%-11s %9s %7s %9s %7s\n", "operation", "peak MB", "/file", "after MB",
                    "/file");
        std::fflush(stdout);
        for (const char* op : {"idle", "split", "load-nodup", "load-dup", "load-index", "save"}) {
            RunSelf({"--peak", op, file.string()});
        }
    }
    return 0;
}

}  // namespace
}  // namespace tn3::bench

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--peak") == 0) {
        return tn3::bench::PeakMode(argv[2], argv[3]);
    }
    if (argc == 4 && std::strcmp(argv[1], "--generate") == 0) {
        return tn3::bench::WriteGenerated(std::atol(argv[2]), argv[3]) ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--memory-report") == 0) {
        return tn3::bench::MemoryReport();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
