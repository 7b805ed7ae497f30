// SPDX-License-Identifier: MIT
// gpvi_bench: the benchmark (Google Benchmark flags apply), or, with
//   gpvi_bench --repeat CASE COUNT
// one case called COUNT times after a first call, for counting its system
// calls under strace; --list prints the case names; --stack prints the
// stack each export takes from its caller (stack_use.h). A first argument
// --open-then-fstat has the library open files as on kernels that cannot
// refuse a file that is not regular at open (openat2 denied by a seccomp
// filter), so that both ways are measured on one machine.
#include <benchmark/benchmark.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "allocation_count.h"
#include "cases.h"
#include "fixtures.h"
#include "hostile/open_ways.h"
#include "lief_peer.h"
#include "peak_memory.h"
#include "stack_use.h"
#include "summary_reporter.h"

namespace gpvi::bench {
namespace {

// Lists the cases, prints stack use, repeats one case or runs the benchmark, as the arguments ask.
// The fixtures and the case table are built first in each mode. Both RunCase and Repeat go through
// Prepare, which sets the environment and checks one answer before anything is measured. The
// environment belongs to the whole process, so cases must run one after another, not in parallel.
constexpr int kPeakCalls = 20;
constexpr double kPeakBudgetSeconds = 2.0;

// An empty iniPath leaves WININI as the previous case set it, while an empty prefix or locale is
// removed, so that neither carries over into the next case.
void UseIni(const Case& c) {
  if (!c.iniPath.empty()) setenv("WININI", c.iniPath.c_str(), 1);
  if (c.winePrefix.empty()) {
    unsetenv("WINEPREFIX");
  } else {
    setenv("WINEPREFIX", c.winePrefix.c_str(), 1);
  }
  if (c.locale.empty()) {
    unsetenv("LC_ALL");
  } else {
    setenv("LC_ALL", c.locale.c_str(), 1);
  }
}

// The first call also checks the answer, so that no case times a failure.
bool Prepare(const Case& c, std::string& why) {
  if (c.needsLief && !LiefAvailable()) {
    why = "built without LIEF (Debian liblief-dev)";
    return false;
  }
  UseIni(c);
  // Copied into a string, since the returned pointer may refer to a buffer that the next call
  // reuses.
  const std::string answer = c.call();
  if (c.anyAnswer) {
    // With no fixed text to compare, an empty answer and these two failure texts are what count as
    // wrong.
    if (answer.empty() || answer == "No Win.ini entry found" || answer == "FAILURE") {
      why = "answered \"" + answer + "\"";
      return false;
    }
    return true;
  }
  if (answer != c.expected) {
    why = "answered \"" + answer + "\" instead of \"" + c.expected + "\"";
    return false;
  }
  return true;
}

void RunCase(benchmark::State& state, const Case& c, std::map<std::string, long>& peaks) {
  std::string why;
  if (!Prepare(c, why)) {
    // Returning before the state loop leaves the case reported as an error, without a time.
    state.SkipWithError(why.c_str());
    return;
  }
  // Google Benchmark may enter this function several times while it settles on an iteration count.
  // The peak is taken on the first entry and kept by case name; -1 stands for no figure.
  if (peaks.count(c.name) == 0) {
    const std::optional<long> peak = PeakGrowthKiB([&c] { c.call(); }, kPeakCalls,
                                                   kPeakBudgetSeconds);
    peaks[c.name] = peak.value_or(-1);
  }
  // The floor is measured right beside the case, so that both see the same
  // state of a noisy machine.
  const double floorNs = c.makeFloor()->MeasureNanoseconds();

  using Clock = std::chrono::steady_clock;
  // Read after the floor has been built and measured, so that its allocations stay out of the
  // count.
  const std::uint64_t allocationsBefore = AllocationCount();
  const auto start = Clock::now();
  // The loop is also timed by hand, because x_floor needs the elapsed time inside this function.
  for (auto _ : state) benchmark::DoNotOptimize(c.call());
  const double elapsedNs = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  const auto calls = static_cast<double>(state.iterations());

  // For example, 1,000 calls in 50,000,000 ns are 50,000 ns each; over a floor of 10,000 ns that
  // gives 5.
  state.counters["x_floor"] = elapsedNs / calls / floorNs;
  state.counters["floor_us"] = floorNs / 1000;
  state.counters["peak_KiB"] = static_cast<double>(peaks[c.name]);
  if (AllocationCountingActive()) {
    // The count covers the whole process, so allocations by other threads during the loop would be
    // included.
    state.counters["allocs"] =
        static_cast<double>(AllocationCount() - allocationsBefore) / calls;
  }
}

const Case* FindCase(const std::vector<Case>& cases, const std::string& name) {
  for (const Case& c : cases) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

// Returns 2 for an unknown name and 1 for a case that fails its check, with the reason on stderr;
// main passes this on as the exit code.
int Repeat(const std::vector<Case>& cases, const std::string& name, long count) {
  const Case* c = FindCase(cases, name);
  if (c == nullptr) {
    std::fprintf(stderr, "gpvi_bench: no case %s (see --list)\n", name.c_str());
    return 2;
  }
  std::string why;
  if (!Prepare(*c, why)) {
    std::fprintf(stderr, "gpvi_bench: %s: %s\n", name.c_str(), why.c_str());
    return 1;
  }
  // Prepare has already made one call, so a COUNT of 100 makes 101. Two runs with different counts
  // differ by the looped calls alone.
  for (long done = 0; done < count; ++done) benchmark::DoNotOptimize(c->call());
  return 0;
}

// How the library opens files in this process: asks the kernel as it does.
const char* OpenWayOfThisProcess(const Fixtures& fixtures, bool forced) {
  if (forced) return "open, then fstat (openat2 denied by a seccomp filter)";
  const std::string path = fixtures.Ini(FileKind::Small, 3).path.string();
  struct {
    // Three 64-bit fields in the order openat2 expects. The flags need the full width, as one of
    // them is bit 32.
    std::uint64_t flags, mode, resolve;
  } how{static_cast<std::uint64_t>(O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) |
            (std::uint64_t{1} << 32U),
        0, 0};
  // Goes through syscall directly with the structure's size. Any failure, whatever its errno, is
  // reported as the fallback way.
  const long fd = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
  if (fd < 0) return "open, then fstat (this kernel cannot refuse at open)";
  ::close(static_cast<int>(fd));
  return "openat2, a file that is not regular refused at open";
}

void PrintSetting(const Fixtures& fixtures, bool forced) {
  std::printf("gpvi_bench: library %s\n", GPVI_LIBRARY_PATH);
  std::printf("  files opened: %s\n", OpenWayOfThisProcess(fixtures, forced));
  for (const FileKind kind : kFileKinds) {
    if (!fixtures.Has(kind)) {
      std::printf("  %-13s absent (no wine package): its cases are skipped\n",
                  std::string(FileLabel(kind)).c_str());
      continue;
    }
    const ProgramFolder& folder = fixtures.Folder(kind);
    std::printf("  %-13s %llu bytes, version block at %llu%s%s\n", std::string(FileLabel(kind)).c_str(),
                static_cast<unsigned long long>(folder.fileSize),
                static_cast<unsigned long long>(folder.versionBlockOffset),
                folder.source.empty() ? "" : ", a copy of ", folder.source.c_str());
  }
  for (const std::size_t lines : kIniLines) {
    const IniFile& ini = fixtures.Ini(FileKind::Small, lines);
    std::printf("  %-13s %llu bytes, %llu before the install section\n",
                IniLabel(lines).c_str(), static_cast<unsigned long long>(ini.fileSize),
                static_cast<unsigned long long>(ini.bytesBeforeSection));
  }
  std::printf("  LIEF: %s; allocation counts: %s\n",
              LiefAvailable() ? "measured" : "absent, its cases are skipped",
              AllocationCountingActive() ? "on" : "off (sanitizer build)");
#if !defined(NDEBUG)
  std::printf("  NOTE: a Debug build (sanitizers, no optimisation): run scripts/bench.sh for "
              "figures that mean something\n");
#endif
  std::printf("  x_floor: time per call / the floor on the same files, measured beside it;\n"
              "  peak_KiB: rise of ru_maxrss over %d calls in a fresh child\n\n",
              kPeakCalls);
  // Empties the buffer before the benchmarks start, so that no pending text is left for a forked
  // child to inherit.
  std::fflush(stdout);
}

}  // namespace
}  // namespace gpvi::bench

int main(int argc, char** argv) {
  using namespace gpvi::bench;
  const bool openThenFstat = argc >= 2 && std::strcmp(argv[1], "--open-then-fstat") == 0;
  if (openThenFstat) {
    // Installed before the fixtures and cases exist, so it covers what follows. A seccomp filter
    // cannot be taken off again and passes to child processes. ENOSYS is what a kernel without
    // openat2 answers.
    if (!gpvi::test::DenyOpenat2(ENOSYS)) {
      std::fprintf(stderr, "gpvi_bench: no seccomp filter to be had\n");
      return 1;
    }
    // Drops the flag by moving the program name up one place: "gpvi_bench --open-then-fstat
    // --list" goes on as "gpvi_bench --list".
    argv[1] = argv[0];
    ++argv;
    --argc;
  }
  try {
    // Declared before the cases, so the files outlive them. The returns below leave this scope
    // normally, which runs the destructor and removes the temporary folder; calling exit here
    // would not.
    const Fixtures fixtures;
    const std::vector<Case> cases = MakeCases(fixtures);

    if (argc >= 2 && std::strcmp(argv[1], "--list") == 0) {
      for (const Case& c : cases) std::printf("%s\n", c.name.c_str());
      return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--stack") == 0) {
      return PrintStackUse(fixtures) ? 0 : 1;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--repeat") == 0) {
      if (argc != 4) {
        std::fprintf(stderr, "usage: gpvi_bench --repeat CASE COUNT\n");
        return 2;
      }
      return Repeat(cases, argv[2], std::strtol(argv[3], nullptr, 10));
    }

    // Takes the flags it recognises out of argv, so whatever remains is an argument nobody
    // handles.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    PrintSetting(fixtures, openThenFstat);

    std::map<std::string, long> peaks;
    for (const Case& c : cases) {
      // The lambda holds references to an element of cases and to peaks. Both must stay in place
      // until the run below has finished; cases is const, so its elements do not move.
      benchmark::RegisterBenchmark(c.name.c_str(), [&c, &peaks](benchmark::State& state) {
        // Each entry shares the one peaks map. UseRealTime makes the reported time wall-clock
        // time, in line with the steady clock behind x_floor.
        RunCase(state, c, peaks);
      })->UseRealTime()->Unit(benchmark::kMicrosecond);
    }
    SummaryReporter reporter(cases);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "gpvi_bench: %s\n", error.what());
    return 1;
  }
}
