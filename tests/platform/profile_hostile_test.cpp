// Win.ini files that try to hang, exhaust or trip the read: each gives the
// default text (or the value, when there is one to find) within a second.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

#include "profile_test_support.h"

namespace gpvi::test {
namespace {

using std::chrono::steady_clock;

// Runs `ask` on another thread; a call that blocks fails the test instead of
// hanging it. `unblock` frees a blocked call so the thread can be joined.
// The guard is generous: it tells a hang from a slow, loaded machine; speed
// itself is the benchmark's to measure.
Answer WithoutHanging(const std::function<Answer()>& ask,
                     const std::function<void()>& unblock = [] {}) {
  auto answer = std::async(std::launch::async, ask);
  if (answer.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    ADD_FAILURE() << "the call did not return within 5 seconds";
    unblock();
  }
  return answer.get();
}

TEST(ProfileHostile, TargetsThatAreNoFile) {
  const ScratchDir dir;
  const auto fifo = dir.path() / "fifo.ini";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto loop = dir.path() / "loop.ini";
  std::filesystem::create_symlink(loop, loop);
  const auto dangling = dir.path() / "dangling.ini";
  std::filesystem::create_symlink(dir.path() / "nowhere", dangling);
  const struct {
    const char* name;
    std::filesystem::path path;
  } targets[] = {
      {"directory", dir.path()},
      {"FIFO", fifo},
      {"character device", "/dev/zero"},
      {"symbolic-link loop", loop},
      {"dangling link", dangling},
      {"missing file", dir.path() / "missing.ini"},
  };
  for (const auto& target : targets) {
    SCOPED_TRACE(target.name);
    const ScopedEnv winini("WININI", target.path.string());
    const Answer answer = WithoutHanging(
        [] { return Profile("S", "Key", "default"); },
        [&] { close(open(fifo.c_str(), O_WRONLY | O_NONBLOCK)); });
    EXPECT_EQ(answer.text, "default");
    EXPECT_EQ(answer.count, 7u);
  }
}

TEST(ProfileHostile, UnreadableFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file: no unreadable file to make";
  const ScratchDir dir;
  const auto file = dir.path() / "win.ini";
  WriteBytes(file, "[S]\nKey=v\n");
  ASSERT_EQ(chmod(file.c_str(), 0), 0);
  const ScopedEnv winini("WININI", file.string());
  EXPECT_EQ(Profile("S", "Key", "default").text, "default");
}

// Lines of a megabyte, of every kind, before the one that answers: each is
// drained, not held, and none disturbs what follows.
TEST(ProfileHostile, MegabyteLines) {
  const std::string mega(1 << 20, 'x');
  const std::string bigValue = "[S]\nKey=" + mega + "\n";
  const struct {
    const char* name;
    std::string ini;
    std::string expected;
  } rows[] = {
      {"key line before the section", "k=" + mega + "\n[S]\nKey=v\n", "v"},
      {"header of another name", "[" + mega + "]\n[S]\nKey=v\n", "v"},
      {"'[' line without ']' in the section", "[S]\n[" + mega + "\nKey=v\n", "v"},
      {"long key in the section", "[S]\n" + mega + "=1\nKey=v\n", "v"},
      {"long blank run inside the name", "[S]\nKey" + std::string(1 << 20, ' ') + "x=1\nKey=v\n", "v"},
      {"header of the name padded with blanks", "[S" + std::string(1 << 20, ' ') + "]\nKey=v\n", "v"},
      {"the value itself: first 130 bytes", bigValue, mega.substr(0, 130)},
      {"value then junk after NUL", "[S]\nKey=v" + std::string(1, '\0') + mega + "\n", "v"},
      {"all NUL bytes", std::string(1 << 20, '\0'), "default"},
  };
  const ScratchDir dir;
  const auto file = dir.path() / "win.ini";
  const ScopedEnv winini("WININI", file.string());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    WriteBytes(file, row.ini);
    const Answer answer = WithoutHanging([] { return Profile("S", "Key", "default", 131); });
    EXPECT_EQ(answer.text, row.expected);
  }
}

// 100 MB of other sections before the wanted one: streamed in a bounded
// buffer and found; the time taken is recorded, not judged.
TEST(ProfileHostile, HundredMegabytesBeforeTheSection) {
  const ScratchDir dir;
  const auto file = dir.path() / "win.ini";
  {
    std::string block;
    for (int line = 0; line < 1000; ++line) {
      block += "[Filler" + std::to_string(line) + "]\nKey=some value of a typical length\n";
      block += "InstallDirectory=C:\\Program Files\\Another Product\\Folder\n";
    }
    std::ofstream out(file, std::ios::binary);
    for (std::size_t written = 0; written < 100'000'000; written += block.size()) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    out << "[Quorvel Install]\r\nInstallDirectory = C:\\Quorvel\r\n";
  }
  const ScopedEnv winini("WININI", file.string());
  const auto start = steady_clock::now();
  const Answer answer = WithoutHanging(
      [] { return Profile("Quorvel Install", "InstallDirectory", "none", 131); });
  EXPECT_EQ(answer.text, "C:\\Quorvel");
  const auto elapsed = steady_clock::now() - start;
  RecordProperty("lookup_ms", static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
}

}  // namespace
}  // namespace gpvi::test
