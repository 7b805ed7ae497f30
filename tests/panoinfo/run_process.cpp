// SPDX-License-Identifier: MIT
#include "run_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

// Starts a child process, collects what it writes until its output ends, then reaps it and turns
// its wait status into one number. The environment is built in the parent before forking, so the
// child only redirects its descriptors and calls execve. Reading comes before waiting in both
// launch paths, since a child blocked on a full pipe or terminal would never exit. A separate
// class ties a scratch directory to an object's lifetime.
extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace gpvi::test {
namespace {

std::vector<std::string> Environment(const EnvironmentChanges& changes) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const auto equals = text.find('=');
    // Splits at the first '=', so "A=b=c" gives A the value "b=c"; an entry with no '=' is
    // dropped.
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : changes) {
    if (value) {
      variables[name] = *value;
    } else {
      variables.erase(name);
    }
  }
  std::vector<std::string> result;
  result.reserve(variables.size());
  for (const auto& [name, value] : variables) result.push_back(name + "=" + value);
  return result;
}

// The pointers alias the strings in `texts`, which must outlive them unchanged; the closing
// nullptr is the end mark execve needs.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

[[noreturn]] void Exec(std::vector<std::string> argv, std::vector<std::string> env) {
  auto args = Pointers(argv);
  auto vars = Pointers(env);
  // execve does no PATH search, so argv[0] has to be a path; it returns only on failure.
  execve(args[0], args.data(), vars.data());
  std::fprintf(stderr, "exec %s: %s\n", args[0], std::strerror(errno));
  // _exit skips the atexit handlers and stdio buffers inherited from the parent, which exit would
  // run and flush a second time.
  _exit(127);
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Follows the shell's convention: a child killed by SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Reads both pipes to their ends at once, so neither can fill and stall the child.
void Drain(int outFd, int errFd, ProcessResult& result) {
  std::array<pollfd, 2> fds = {pollfd{outFd, POLLIN, 0}, pollfd{errFd, POLLIN, 0}};
  std::array<std::string*, 2> sinks = {&result.out, &result.err};
  int open = 2;
  std::array<char, 4096> buffer{};
  while (open > 0) {
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // Tests for any event, not just POLLIN, because a closed write end may report POLLHUP alone
      // and read must still run to see the end.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = read(fds[i].fd, buffer.data(), buffer.size());
      if (got > 0) {
        sinks[i]->append(buffer.data(), static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(fds[i].fd);
        // poll skips negative descriptors, so the other pipe can still be waited on.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

ProcessResult RunProgram(const std::vector<std::string>& argv, const EnvironmentChanges& changes) {
  auto env = Environment(changes);
  std::array<int, 2> out{};
  std::array<int, 2> err{};
  // Close-on-exec drops the original pipe ends at execve, while the dup2 copies stay open.
  if (pipe2(out.data(), O_CLOEXEC) != 0 || pipe2(err.data(), O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    const int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, STDIN_FILENO);
    Exec(argv, std::move(env));
  }
  // While the parent held a write end, read would never report end of file and Drain would not
  // return.
  close(out[1]);
  close(err[1]);
  ProcessResult result;
  Drain(out[0], err[0], result);
  result.exitCode = WaitFor(pid);
  return result;
}

ProcessResult RunOnTerminal(const std::vector<std::string>& argv,
                            const EnvironmentChanges& changes) {
  auto env = Environment(changes);
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) Exec(argv, std::move(env));
  ProcessResult result;
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t got = read(master, buffer.data(), buffer.size());
    if (got > 0) {
      result.out.append(buffer.data(), static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once the child has closed its side
    }
  }
  close(master);
  result.exitCode = WaitFor(pid);
  return result;
}

ProcessResult Shell(const std::string& command, const EnvironmentChanges& changes) {
  return RunProgram({"/bin/sh", "-c", command}, changes);
}

TempDir::TempDir() {
  // mkdtemp replaces the X's in place, so `pattern` then holds the real name.
  std::string pattern = (std::filesystem::temp_directory_path() / "panoinfo-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload reports failure without throwing a filesystem error out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace gpvi::test
