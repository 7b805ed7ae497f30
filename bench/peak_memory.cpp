// SPDX-License-Identifier: MIT
#include "peak_memory.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace gpvi::bench {
namespace {

// Forks a child to run the calls; the child sends one long back through a pipe, the rise of its
// own resident high-water mark. The parent reads it, reaps the child and returns the figure only
// if both the bytes and the exit status are good.
long MaxRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

[[noreturn]] void MeasureInChild(const std::function<void()>& call, int calls,
                                 double budgetSeconds, int output) {
  using Clock = std::chrono::steady_clock;
  const long before = MaxRssKiB();
  const auto start = Clock::now();
  for (int done = 0; done < calls; ++done) {
    call();
    if (std::chrono::duration<double>(Clock::now() - start).count() > budgetSeconds) break;
  }
  const long growth = MaxRssKiB() - before;
  const bool written = ::write(output, &growth, sizeof growth) == sizeof growth;
  // _exit skips exit handlers and the stdio flush, so output the parent had buffered at the fork
  // isn't printed twice.
  _exit(written ? 0 : 1);
}

}  // namespace

std::optional<long> PeakGrowthKiB(const std::function<void()>& call, int calls,
                                  double budgetSeconds) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    MeasureInChild(call, calls, budgetSeconds, pipeEnds[1]);
  }
  ::close(pipeEnds[1]);
  long growth = 0;
  // The parent's write end is closed by now, so a child that dies early ends the read with 0 bytes
  // instead of leaving it blocked.
  const bool received =
      child > 0 && ::read(pipeEnds[0], &growth, sizeof growth) == sizeof growth;
  ::close(pipeEnds[0]);
  int status = 0;
  if (child > 0) ::waitpid(child, &status, 0);
  if (!received || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return growth;
}

}  // namespace gpvi::bench
