// LoadLibraryA, GetModuleHandleA and GetModuleFileNameA: what loads, what the
// module table keeps, and how paths are handed out.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/module/module_table.h"
#include "platform/win32_functions.h"
#include "support/pe_writer.h"
#include "support/scoped_state.h"

namespace fs = std::filesystem;
using gpvi::module::ModuleTable;
using gpvi::test::Bytes;
using gpvi::test::WriteBytes;

namespace {

constexpr char kSentinel = '\x5A';

// The smallest file the loader check accepts: a DOS header whose e_lfanew
// points just past it, at the signature.
Bytes TinyPe() {
  Bytes bytes(0x44, 0);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  bytes[0x3C] = 0x40;
  bytes[0x40] = 'P';
  bytes[0x41] = 'E';
  return bytes;
}

Bytes WithNewHeaderAt(Bytes bytes, std::uint32_t offset) {
  for (std::size_t i = 0; i < 4; ++i) {
    bytes[0x3C + i] = static_cast<std::uint8_t>(offset >> (8 * i));
  }
  return bytes;
}

std::size_t TableSize() { return ModuleTable::Instance().size(); }

// Each test gets its own directory, so names never repeat across tests that
// share the process's one module table.
class ModuleTest : public ::testing::Test {
 protected:
  // A test may lock the directory; open it again so that it can be removed.
  void TearDown() override { fs::permissions(dir_, fs::perms::owner_all); }
  [[nodiscard]] std::string At(const std::string& name) const {
    return (dir_ / name).string();
  }

  const gpvi::test::ScratchDir scratch_{"gpvi-module-"};
  const fs::path dir_ = scratch_.path();
};

TEST_F(ModuleTest, LoadsOnlyRegularFilesThatBeginWithAPeImage) {
  WriteBytes(dir_ / "pe32.dll", gpvi::test::BuildPe({}));
  gpvi::test::PeImage plus;
  plus.format = gpvi::test::PeFormat::Pe32Plus;
  WriteBytes(dir_ / "pe32plus.dll", gpvi::test::BuildPe(plus));
  WriteBytes(dir_ / "tiny.dll", TinyPe());
  fs::create_symlink("tiny.dll", dir_ / "link.dll");
  WriteBytes(dir_ / "text.dll", Bytes{'h', 'e', 'l', 'l', 'o'});
  WriteBytes(dir_ / "empty.dll", {});
  WriteBytes(dir_ / "mz.dll", Bytes{'M', 'Z'});
  Bytes cut = TinyPe();
  cut.resize(0x42);
  WriteBytes(dir_ / "cut.dll", cut);
  WriteBytes(dir_ / "far.dll", WithNewHeaderAt(TinyPe(), 0x44));
  WriteBytes(dir_ / "huge.dll", WithNewHeaderAt(TinyPe(), 0xFFFFFFFF));
  Bytes wrongSignature = TinyPe();
  wrongSignature[0x41] = 'X';
  WriteBytes(dir_ / "px.dll", wrongSignature);
  Bytes noMz = TinyPe();
  noMz[0] = 'Z';
  WriteBytes(dir_ / "zm.dll", noMz);
  fs::create_directory(dir_ / "folder.dll");
  ASSERT_EQ(::mkfifo(At("fifo.dll").c_str(), 0600), 0);
  fs::create_symlink("loop.dll", dir_ / "loop.dll");
  fs::create_symlink("nowhere.dll", dir_ / "dangling.dll");

  struct Case {
    std::string name;
    bool loads;
  };
  std::vector<Case> cases = {
      {At("pe32.dll"), true},
      {At("pe32plus.dll"), true},
      {At("tiny.dll"), true},
      {At("link.dll"), true},
      {At("text.dll"), false},
      {At("empty.dll"), false},
      {At("mz.dll"), false},
      {At("cut.dll"), false},   // the signature's last bytes are missing
      {At("far.dll"), false},   // e_lfanew at the very end
      {At("huge.dll"), false},  // e_lfanew 0xFFFFFFFF
      {At("px.dll"), false},
      {At("zm.dll"), false},
      {At("folder.dll"), false},
      {At("fifo.dll"), false},  // must not wait for a writer
      {"/dev/zero", false},
      {"/dev/null", false},
      {At("loop.dll"), false},
      {At("dangling.dll"), false},
      {At("missing.dll"), false},
      {"", false},
  };
  // Real modules, when the machine has them, as a second opinion.
  for (const char* wine : {"/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/kernel32.dll",
                           "/usr/lib/i386-linux-gnu/wine/i386-windows/kernel32.dll"}) {
    if (fs::exists(wine)) cases.push_back({wine, true});
  }

  // A call that blocks ends the test process instead of the whole run.
  ::alarm(30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = TableSize();
    const auto start = std::chrono::steady_clock::now();
    HMODULE module = LoadLibraryA(c.name.c_str());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(module != nullptr, c.loads);
    EXPECT_EQ(TableSize(), before + (c.loads ? 1 : 0));
    EXPECT_EQ(GetModuleHandleA(c.name.c_str()), module);
  }
  ::alarm(0);
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
}

TEST_F(ModuleTest, AFileWithoutReadPermissionDoesNotLoad) {
  WriteBytes(dir_ / "readable.dll", TinyPe());
  WriteBytes(dir_ / "locked.dll", TinyPe());
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::others_exec |
                            fs::perms::group_exec);
  fs::permissions(dir_ / "readable.dll", fs::perms::all);
  fs::permissions(dir_ / "locked.dll", fs::perms::none);
  const std::string readable = At("readable.dll");
  const std::string locked = At("locked.dll");
  auto attempt = [&] {
    return LoadLibraryA(locked.c_str()) == nullptr &&
           LoadLibraryA(readable.c_str()) != nullptr;
  };
  if (::geteuid() != 0) {
    EXPECT_TRUE(attempt());
    return;
  }
  // Root reads anything: try as the unprivileged "nobody" in a child.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ::_exit(attempt() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot drop privileges to uid 65534";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(ModuleTest, TheTableKeepsOneEntryPerNameWhateverItsCase) {
  WriteBytes(dir_ / "Mixed.DLL", TinyPe());
  const std::string name = At("Mixed.DLL");
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  EXPECT_EQ(GetModuleHandleA(name.c_str()), nullptr);
  const std::size_t before = TableSize();
  HMODULE first = LoadLibraryA(name.c_str());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(LoadLibraryA(name.c_str()), first);
  EXPECT_EQ(LoadLibraryA(upper.c_str()), first);
  EXPECT_EQ(GetModuleHandleA(upper.c_str()), first);
  EXPECT_EQ(TableSize(), before + 1);

  // Loaded once, the module stays: the file is not looked at again.
  fs::remove(dir_ / "Mixed.DLL");
  EXPECT_EQ(LoadLibraryA(name.c_str()), first);
  EXPECT_EQ(GetModuleHandleA(name.c_str()), first);
  // Another spelling of the same file is another name.
  EXPECT_EQ(GetModuleHandleA((dir_.string() + "/./Mixed.DLL").c_str()), nullptr);
}

TEST_F(ModuleTest, ARelativeNameRecordsTheFullPathAtLoadTime) {
  // The directory's own unique name keeps the relative name new to the table.
  const std::string file = dir_.filename().string() + ".dll";
  fs::create_directory(dir_ / "Sub");
  WriteBytes(dir_ / "Sub" / file, TinyPe());
  HMODULE module = nullptr;
  {
    const gpvi::test::ScopedCurrentPath restore;
    fs::current_path(dir_);
    module = LoadLibraryA(("sub\\" + file).c_str());
  }
  ASSERT_NE(module, nullptr);
  std::array<char, 4096> path{};
  const DWORD length = GetModuleFileNameA(module, path.data(), path.size());
  EXPECT_EQ(std::string(path.data(), length), (dir_ / "Sub" / file).string());
}

TEST_F(ModuleTest, TheNullNameAndHandleStandForTheExecutable) {
  HMODULE executable = GetModuleHandleA(nullptr);
  ASSERT_NE(executable, nullptr);
  const std::string expected = fs::read_symlink("/proc/self/exe").string();
  for (HMODULE module : {executable, static_cast<HMODULE>(nullptr)}) {
    std::array<char, 4096> path{};
    const DWORD length = GetModuleFileNameA(module, path.data(), path.size());
    EXPECT_EQ(length, expected.size());
    EXPECT_EQ(std::string(path.data()), expected);
  }
}

// A buffer full of sentinels, to see exactly what a call wrote.
struct Poisoned {
  std::array<char, 600> bytes;
  Poisoned() { bytes.fill(kSentinel); }
  [[nodiscard]] std::size_t Untouched(std::size_t from) const {
    std::size_t count = 0;
    for (std::size_t i = from; i < bytes.size(); ++i) count += bytes[i] == kSentinel;
    return count;
  }
};

TEST_F(ModuleTest, FileNamesAreWholeAndTerminatedOrEmpty) {
  WriteBytes(dir_ / "cap.dll", TinyPe());
  HMODULE loaded = LoadLibraryA(At("cap.dll").c_str());
  ASSERT_NE(loaded, nullptr);
  const std::string loadedPath = At("cap.dll");
  const std::string exePath = fs::read_symlink("/proc/self/exe").string();
  ASSERT_LT(exePath.size() + 50, Poisoned().bytes.size());

  for (const auto& [module, path] :
       {std::pair{loaded, loadedPath}, std::pair{static_cast<HMODULE>(nullptr), exePath}}) {
    const auto length = static_cast<DWORD>(path.size());
    struct Case {
      DWORD size;
      DWORD result;
      std::size_t written;  // bytes changed from the start
    };
    const Case cases[] = {
        {0, 0, 0},                     // nothing may be written at all
        {1, 0, 1},                     // room for the empty text only
        {length - 1, 0, 1},
        {length, 0, 1},                // all but the terminator fits: empty
        {length + 1, length, length + 1},
        {length + 40, length, length + 1},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(path + " size " + std::to_string(c.size));
      Poisoned buffer;
      EXPECT_EQ(GetModuleFileNameA(module, buffer.bytes.data(), c.size), c.result);
      EXPECT_EQ(buffer.Untouched(c.written), buffer.bytes.size() - c.written);
      if (c.written > 0) {
        EXPECT_EQ(std::string(buffer.bytes.data()), c.result == 0 ? "" : path);
      }
    }
  }

  // Handles the table never gave out: nothing written.
  int stranger = 0;
  for (HMODULE unknown : {reinterpret_cast<HMODULE>(&stranger),
                          reinterpret_cast<HMODULE>(std::uintptr_t{1})}) {
    Poisoned buffer;
    EXPECT_EQ(GetModuleFileNameA(unknown, buffer.bytes.data(), 100), 0U);
    EXPECT_EQ(buffer.Untouched(0), buffer.bytes.size());
  }
  EXPECT_EQ(GetModuleFileNameA(loaded, nullptr, 100), 0U);
}

TEST_F(ModuleTest, ConcurrencyOfLoadsFromManyThreads) {
  constexpr int kNames = 64;
  constexpr int kThreads = 8;
  std::vector<std::string> names;
  for (int i = 0; i < kNames; ++i) {
    // Built in steps: g++ 12 at -O3 mistakes "m" + to_string(i) for an overlap.
    std::string file = "m";
    file += std::to_string(i);
    file += ".dll";
    names.push_back(At(file));
    WriteBytes(names.back(), TinyPe());
  }
  const std::size_t before = TableSize();
  std::vector<std::vector<HMODULE>> seen(kThreads, std::vector<HMODULE>(kNames));
  std::vector<int> failures(kThreads, 0);
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        std::array<char, 4096> path{};
        for (int step = 0; step < kNames; ++step) {
          // Each thread walks the names from its own starting point.
          const int i = (step + t * 7) % kNames;
          const auto index = static_cast<std::size_t>(i);
          HMODULE module = LoadLibraryA(names[index].c_str());
          seen[static_cast<std::size_t>(t)][index] = module;
          const DWORD length = GetModuleFileNameA(module, path.data(), path.size());
          if (module == nullptr || GetModuleHandleA(names[index].c_str()) != module ||
              std::string(path.data(), length) != names[index]) {
            ++failures[static_cast<std::size_t>(t)];
          }
        }
      });
    }
  }
  EXPECT_EQ(TableSize(), before + kNames);
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(failures[static_cast<std::size_t>(t)], 0);
    EXPECT_EQ(seen[static_cast<std::size_t>(t)], seen[0]);
  }
}

}  // namespace
