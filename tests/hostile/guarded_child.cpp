// SPDX-License-Identifier: MIT
#include "hostile/guarded_child.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <stdexcept>

namespace gpvi::test {
namespace {

// ru_maxrss is a high-water mark that never falls, in KiB on Linux, so two readings differ by how
// far the peak rose between them, or by 0.
long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A write to a pipe may take only part of the bytes, so the rest is sent from where it stopped.
void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    done += static_cast<std::size_t>(wrote);
  }
}

// Child side: "<growth KiB>\n<text>". _exit keeps the child from running
// the parent's atexit handlers and test framework teardown.
[[noreturn]] void RunChild(int fd, std::optional<unsigned> uid,
                           const std::function<std::string()>& call) {
  // The group goes first: once setuid has given up root, setgid would be refused. Status 3 leaves
  // exitedCleanly false.
  if (uid && (setgid(*uid) != 0 || setuid(*uid) != 0)) _exit(3);
  const long before = PeakKiB();
  const std::string text = call();
  const long growth = PeakKiB() - before;
  WriteAll(fd, std::to_string(growth) + "\n" + text);
  close(fd);
  _exit(0);
}

ChildOutcome Run(std::optional<unsigned> uid, const std::function<std::string()>& call,
                 std::chrono::milliseconds limit) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    close(fds[0]);
    RunChild(fds[1], uid, call);
  }
  // While the parent held this end open, read would never report end of file.
  close(fds[1]);

  ChildOutcome outcome;
  std::string received;
  // Fixed once, so that neither signals nor a slow trickle of chunks extend the limit.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool ended = false;
  // Draining while the child runs keeps a text larger than the pipe's buffer from blocking it.
  while (!ended) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd waiting{fds[0], POLLIN, 0};
    const int ready = poll(&waiting, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char chunk[4096];
    const ssize_t got = read(fds[0], chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ended = true;
    } else {
      received.append(chunk, static_cast<std::size_t>(got));
    }
  }
  close(fds[0]);
  // Must come before waitpid, which would otherwise wait on a hung child.
  if (!ended) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  outcome.finished = ended;
  outcome.exitedCleanly = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  // Only the first newline separates, so the text may hold its own: "120\na\nb" gives 120 and
  // "a\nb".
  const std::size_t newline = received.find('\n');
  if (outcome.exitedCleanly && newline != std::string::npos) {
    outcome.peakGrowthKiB = std::stol(received.substr(0, newline));
    outcome.text = received.substr(newline + 1);
  }
  return outcome;
}

}  // namespace

ChildOutcome RunGuarded(const std::function<std::string()>& call,
                        std::chrono::milliseconds limit) {
  return Run(std::nullopt, call, limit);
}

ChildOutcome RunGuardedAs(unsigned uid, const std::function<std::string()>& call,
                          std::chrono::milliseconds limit) {
  return Run(uid, call, limit);
}

}  // namespace gpvi::test
