// SPDX-License-Identifier: MIT
// The console table, then the targets checked against the figures of
// this same run: ratios to the floor, 1 GiB against 100 KiB, how the cost
// grows with Win.ini, and the peers.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "cases.h"

namespace gpvi::bench {

struct Figures {
  double nanoseconds = 0;  // real time per call
  std::map<std::string, double> counters;
};

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  explicit SummaryReporter(const std::vector<Case>& cases);
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  [[nodiscard]] const Figures* Find(const std::string& name) const;
  void PrintFloorTargets(std::ostream& out) const;
  void PrintSizeTargets(std::ostream& out) const;
  void PrintIniGrowth(std::ostream& out) const;
  void PrintPeers(std::ostream& out) const;

  std::map<std::string, std::uint64_t> iniBytes_;  // InstallPath sweep cases
  std::map<std::string, Figures> figures_;
  std::map<std::string, bool> fromMedian_;
};

}  // namespace gpvi::bench
