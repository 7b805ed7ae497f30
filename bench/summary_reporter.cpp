// SPDX-License-Identifier: MIT
#include "summary_reporter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace gpvi::bench {
namespace {

// Collects one set of figures per case while the benchmarks run, then prints ratios between those
// figures with a verdict on each target. ReportRuns fills the map by case name, and Finalize calls
// the four Print methods, which look cases up again through the names CaseName builds. A case that
// was filtered out or failed has no entry, and its lines are left out or replaced by a note. The
// verdicts are text only and don't change the exit status here.
constexpr double kWineLowNs = 1.7e6;  // Windows' own functions under Wine, 100 KB file
constexpr double kWineHighNs = 2.0e6;
const char* const kQueryKinds[] = {"String", "Numeric", "About"};
// The plain case: the 100 KiB file and the 3-line Win.ini.
std::string PlainCase(std::string_view kind) { return CaseName(kind, FileKind::Small, 3); }

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

// The format may use fewer than three values, as printf ignores surplus arguments, but each
// conversion must take a double. Text past 159 characters is cut off.
std::string Format(const char* format, double a, double b = 0, double c = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

}  // namespace

SummaryReporter::SummaryReporter(const std::vector<Case>& cases)
    // Colour only on a terminal, so that a saved run reads as plain text.
    : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular) {
  for (const Case& c : cases) {
    if (c.kind == "InstallPath") iniBytes_[c.name] = c.iniBytesBeforeSection;
  }
}

// Keeps one entry per name: a plain run overwrites an earlier plain run, a median overwrites both,
// and once a median is in, plain runs are skipped. Other aggregates, such as mean and stddev, are
// passed over here but still reach the console table.
void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.error_occurred) continue;
    const bool median =
        run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    if (run.run_type == Run::RT_Aggregate && !median) continue;
    const std::string& name = run.run_name.function_name;
    // With repetitions the median stands for the case; alone, the one run.
    if (fromMedian_[name] && !median) continue;
    Figures figures;
    // The adjusted time is per iteration in the run's own unit, and the multiplier is units per
    // second: 250 us gives 250 * 1e9 / 1e6 = 250000 ns.
    figures.nanoseconds =
        run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
    for (const auto& [counter, value] : run.counters) figures.counters[counter] = value.value;
    figures_[name] = figures;
    fromMedian_[name] = median;
  }
  ConsoleReporter::ReportRuns(runs);
}

// Returns null for a case without figures, which callers must test. The pointer leads into the map
// and stays good while the Print methods run, since they add and remove nothing.
const Figures* SummaryReporter::Find(const std::string& name) const {
  const auto found = figures_.find(name);
  return found == figures_.end() ? nullptr : &found->second;
}

void SummaryReporter::PrintFloorTargets(std::ostream& out) const {
  // On the 100 KiB files and on Wine's own module, with the 3-line Win.ini:
  // the string query within 1.25 x its floor, every version kind within
  // 1.35 x, where the kernel refuses a file that is not regular at open.
  for (const FileKind file : {FileKind::Small, FileKind::FirstPage, FileKind::WineModule}) {
    // This bound is tighter than the one below: a string ratio of 1.30 misses here and still
    // passes the 1.35 check. at() throws when a case lacks the counter, so each case looked up
    // here has to set x_floor.
    if (const Figures* string = Find(CaseName("String", file, 3))) {
      const double ratio = string->counters.at("x_floor");
      out << "string query, " << FileLabel(file)
          << Format(", 3-line Win.ini: %.2f x floor (target <= 1.25): ", ratio)
          << Verdict(ratio <= 1.25) << "\n";
    }
    for (const std::size_t lines : kIniLines) {
      std::ostringstream line;
      bool met = true;
      // met starts out true, so without this flag a file with no figures at all would be reported
      // as met.
      bool any = false;
      for (const std::string kind : kQueryKinds) {
        if (const Figures* f = Find(CaseName(kind, file, lines))) {
          const double ratio = f->counters.at("x_floor");
          met = met && ratio <= 1.35;
          any = true;
          line << " " << kind << Format(" %.2f", ratio);
        }
      }
      if (any) {
        // Only the first Win.ini length is a target; the others get the same 1.35 check and are
        // marked as not a target.
        out << "every version kind on " << FileLabel(file) << ", " << IniLabel(lines)
            << " (target <= 1.35 x floor" << (lines == kIniLines[0] ? "" : "; not a target")
            << "):" << line.str() << ": " << Verdict(met) << "\n";
      }
    }
  }
  std::ostringstream others;
  for (const std::string kind : {"InstallPath", "PasteHit", "PasteMiss"}) {
    // InstallPath cases carry a file and a line count in their names, while the paste cases are
    // stored under the bare kind.
    const Figures* f = kind == "InstallPath" ? Find(CaseName(kind, FileKind::Small, 3)) : Find(kind);
    if (f != nullptr) others << " " << kind << Format(" %.3f", f->counters.at("x_floor"));
  }
  if (!others.str().empty()) out << "other exports, x floor:" << others.str() << "\n";
}

void SummaryReporter::PrintSizeTargets(std::ostream& out) const {
  out << "1 GiB files against the 100 KiB file (target: time <= 1.2 x, peak within 1024 KiB):\n";
  for (const std::string kind : kQueryKinds) {
    for (const std::size_t lines : kIniLines) {
      const Figures* small = Find(CaseName(kind, FileKind::Small, lines));
      if (small == nullptr) continue;
      for (const FileKind big : kBigFileKinds) {
        const std::string name = CaseName(kind, big, lines);
        const Figures* large = Find(name);
        if (large == nullptr) continue;
        // Time is compared as a ratio and peak as a difference, and both must hold: 20 us and 300
        // KiB against 23 us and 900 KiB gives 1.15 x and +600 KiB, which is met.
        const double ratio = large->nanoseconds / small->nanoseconds;
        const double peak = large->counters.at("peak_KiB") - small->counters.at("peak_KiB");
        out << "  " << name
            << Format(": %.2f x time, %+.0f KiB peak: ", ratio, peak)
            << Verdict(ratio <= 1.2 && peak <= 1024) << "\n";
      }
    }
  }
}

void SummaryReporter::PrintIniGrowth(std::ostream& out) const {
  struct Point {
    double kib;
    const Figures* figures;
  };
  std::vector<Point> points;
  for (const auto& [name, bytes] : iniBytes_) {
    if (const Figures* f = Find(name)) points.push_back({static_cast<double>(bytes) / 1024, f});
  }
  // The shortest file is kept out of the allocation range, so three points are the fewest that
  // leave two to compare.
  if (points.size() < 3) return;
  // The map yields the points in order of name, but the slopes below need them in order of size.
  std::sort(points.begin(), points.end(),
            [](const Point& a, const Point& b) { return a.kib < b.kib; });
  out << "Win.ini before the install section (TQGetPanoInstallPath, target: linear, no "
         "allocation per line):\n";
  // Both start outside the range of real counts, so the second point sets them both.
  double allocsLow = 1e300;
  double allocsHigh = -1;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Figures& f = *points[i].figures;
    const double allocs = f.counters.count("allocs") != 0 ? f.counters.at("allocs") : -1;
    // The 3-line file is read from the stack with no allocation (a Win.ini
    // of at most 1 KiB is); from the next length on, each read allocates
    // its line buffer once, and only growth past that would be per line.
    if (i > 0) {
      allocsLow = std::min(allocsLow, allocs);
      allocsHigh = std::max(allocsHigh, allocs);
    }
    out << Format("  %6.0f KiB before: %8.1f us, %.2f allocations", points[i].kib,
                  f.nanoseconds / 1000, allocs);
    if (i > 0) {
      // The cost of each further KiB, between this length and the last.
      const double slope = (f.nanoseconds - points[i - 1].figures->nanoseconds) /
                           (points[i].kib - points[i - 1].kib);
      // For example, 10 us at 1 KiB and 40 us at 101 KiB give 30000 ns over 100 KiB, or 300 ns per
      // further KiB.
      out << Format(", %.0f ns per further KiB", slope);
    }
    out << "\n";
  }
  const Point& first = points.front();
  const Point& last = points.back();
  // The overall slope uses just the two end points; 300 ns per KiB is 0.29 ns per byte.
  // Allocations may spread by less than 0.5 past the shortest file, so 1.00 to 1.02 still counts
  // as none per line.
  out << Format("  overall %.0f ns per KiB before the section (%.2f ns per byte); ",
                (last.figures->nanoseconds - first.figures->nanoseconds) / (last.kib - first.kib),
                (last.figures->nanoseconds - first.figures->nanoseconds) /
                    ((last.kib - first.kib) * 1024))
      << Format("allocations per query %.2f on the shortest, %.2f to %.2f past it: ",
                points.front().figures->counters.count("allocs") != 0
                    ? points.front().figures->counters.at("allocs")
                    : -1,
                allocsLow, allocsHigh)
      << (allocsHigh - allocsLow < 0.5 ? "none per line" : "GROW with the file") << "\n";
}

void SummaryReporter::PrintPeers(std::ostream& out) const {
  const Figures* string = Find(PlainCase("String"));
  if (string == nullptr) return;
  // The verdict rests on the lower Wine figure, the harder one to meet: at 35 us per query the
  // line reads 49-57 x and is MISSED.
  out << Format("Windows' functions under Wine (1.7-2.0 ms, stated): %.0f-%.0f x slower ",
                kWineLowNs / string->nanoseconds, kWineHighNs / string->nanoseconds)
      << "(target >= 50): " << Verdict(kWineLowNs / string->nanoseconds >= 50) << "\n";
  if (const Figures* lief = Find(CaseName("LIEF", FileKind::Small))) {
    const double ratio = lief->nanoseconds / string->nanoseconds;
    out << Format("LIEF on the 100 KiB file: %.1f us, %.1f x slower (target >= 10): ",
                  lief->nanoseconds / 1000, ratio)
        << Verdict(ratio >= 10) << "\n";
    // The big files have no target. Each is set against the string query on the same file, not
    // against the 100 KiB case.
    for (const FileKind big : kBigFileKinds) {
      const std::string name = CaseName("LIEF", big);
      const Figures* large = Find(name);
      const Figures* ours = Find(CaseName("String", big, 3));
      if (large == nullptr || ours == nullptr) continue;
      out << "  " << name
          << Format(": %.1f ms, %.0f KiB peak, %.0f x slower than the library\n",
                    large->nanoseconds / 1e6, large->counters.at("peak_KiB"),
                    large->nanoseconds / ours->nanoseconds);
    }
  } else {
    out << "LIEF: not measured (built without it, or its cases failed)\n";
  }
}

// The targets need figures from different cases, so they can be worked out only here, after the
// last ReportRuns.
void SummaryReporter::Finalize() {
  ConsoleReporter::Finalize();
  std::ostream& out = GetOutputStream();
  out << "\n== Targets, from this run ==\n";
  PrintFloorTargets(out);
  PrintSizeTargets(out);
  PrintIniGrowth(out);
  PrintPeers(out);
  out.flush();
}

}  // namespace gpvi::bench
