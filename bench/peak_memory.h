// SPDX-License-Identifier: MIT
// Peak memory of a case. ru_maxrss is a high-water mark for the whole
// process, so a case that peaks below an earlier one would read as free:
// each case runs in a freshly forked child instead, whose mark starts at the
// resident size it inherits.
#pragma once

#include <functional>
#include <optional>

namespace gpvi::bench {

// KiB by which the child's high-water mark rose over `calls` calls (fewer
// when they take longer than `budgetSeconds`, at least one). Nothing when
// the child could not be run.
std::optional<long> PeakGrowthKiB(const std::function<void()>& call, int calls,
                                  double budgetSeconds);

}  // namespace gpvi::bench
