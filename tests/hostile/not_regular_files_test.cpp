// SPDX-License-Identifier: MIT
// Paths that name something other than a regular file (a folder, FIFOs
// with and without a writer, devices, a socket, a pty, a symlink loop), as
// Win.ini and as the program file, under both ways of opening, each in a
// guarded child: the stand-ins fail at once with the last error Windows'
// functions give for them, and the library as a host loads it answers its
// default or failure text. The ways must not differ in any of it.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "hostile/guarded_child.h"
#include "hostile/open_ways.h"
#include "library/loaded_library.h"
#include "library/temp_install.h"
#include "platform/win32_functions.h"

namespace gpvi::test {
namespace {

namespace fs = std::filesystem;

constexpr char kFailure[] = "No Win.ini entry found";

// What keeps a row's thing what it is while the row runs: a FIFO's writer,
// a pty's master, a listening socket.
class Held {
 public:
  Held() = default;
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  Held(Held&&) = delete;
  Held& operator=(Held&&) = delete;
  ~Held() {
    for (const int fd : fds_) ::close(fd);
  }
  void Keep(int fd) {
    if (fd >= 0) fds_.push_back(fd);
  }

 private:
  std::vector<int> fds_;
};

using Make = std::function<void(const fs::path& path, Held& held)>;

struct NotRegularRow {
  const char* name;
  Make make;
  DWORD profileError;  // GetProfileStringA's, with the file as Win.ini
  DWORD versionError;  // the size and the data call's, with it as the program file
};

Make LinkTo(const char* target) {
  return [target](const fs::path& path, Held&) { fs::create_symlink(target, path); };
}

void MakeFifo(const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }

const std::vector<NotRegularRow>& Rows() {
  static const std::vector<NotRegularRow> rows = {
      {"Folder", [](const fs::path& p, Held&) { fs::create_directory(p); }, 5, 5},
      {"FifoWithoutWriter", [](const fs::path& p, Held&) { MakeFifo(p); }, 87, 1812},
      {"FifoWithIdleWriter",
       [](const fs::path& p, Held& held) {
         MakeFifo(p);
         // Read and write: a writer that never writes, opened without waiting.
         held.Keep(::open(p.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
       },
       87, 1812},
      {"DevZero", LinkTo("/dev/zero"), 87, 1812},
      {"DevNull", LinkTo("/dev/null"), 87, 1812},
      // open(2) itself refuses a socket (ENXIO): a file not found, as before
      // there was a way to refuse it at open.
      {"Socket",
       [](const fs::path& p, Held& held) {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         ASSERT_LT(p.string().size(), sizeof address.sun_path) << "the scratch path is too long";
         std::strcpy(address.sun_path, p.c_str());
         const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
         held.Keep(fd);
         ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         ASSERT_EQ(::listen(fd, 1), 0);
       },
       2, 2},
      {"PtyNobodyTypesOn",
       [](const fs::path& p, Held& held) {
         const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
         held.Keep(master);
         ASSERT_GE(master, 0) << "no pseudo-terminal to be had";
         ASSERT_EQ(::grantpt(master), 0);
         ASSERT_EQ(::unlockpt(master), 0);
         fs::create_symlink(::ptsname(master), p);
       },
       87, 1812},
      {"SymlinkLoop", [](const fs::path& p, Held&) { fs::create_symlink(p.filename(), p); }, 2,
       2},
  };
  return rows;
}

std::string LastErrorText() { return std::to_string(GetLastError()); }

// The child's report: what each call answered and the last error it left.
std::string AsWinIni() {
  char text[131];
  SetLastError(12345);
  GetProfileStringA("Quorvel Install", "InstallDirectory", "default", text, sizeof text);
  return std::string("GetProfileStringA ") + text + " " + LastErrorText() + "; library " +
         LoadedLibrary::Get().Call("TQGetPanoInstallPath");
}

std::string AsProgramFile(const std::string& path) {
  SetLastError(12345);
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), nullptr);
  std::string report = "size " + std::to_string(size) + " " + LastErrorText();
  std::vector<std::uint8_t> block(4096);
  SetLastError(12345);
  const BOOL read = GetFileVersionInfoA(path.c_str(), 0, 4096, block.data());
  report += "; data " + std::to_string(read) + " " + LastErrorText();
  return report + "; library " + LoadedLibrary::Get().Call("TQGetPanoFileVersion1");
}

using Param = std::tuple<OpenWay, std::size_t>;

class NotRegularFile : public ::testing::TestWithParam<Param> {
 protected:
  static void SetUpTestSuite() { (void)LoadedLibrary::Get(); }
  [[nodiscard]] static OpenWay Way() { return std::get<0>(GetParam()); }
  [[nodiscard]] static const NotRegularRow& Row() { return Rows()[std::get<1>(GetParam())]; }

  static ChildOutcome InChild(const std::function<std::string()>& call) {
    const OpenWay way = Way();
    return RunGuarded([&] { return TakeOpenWayInChild(way) ? call() : "no seccomp filter"; });
  }
};

TEST_P(NotRegularFile, AsWinIniReadsAsNoFileAtOnce) {
  TempInstall install;
  Held held;
  Row().make(install.iniPath(), held);
  ASSERT_FALSE(HasFatalFailure());
  const ChildOutcome outcome = InChild(AsWinIni);
  ASSERT_TRUE(outcome.finished) << "the calls did not return";
  ASSERT_TRUE(outcome.exitedCleanly);
  EXPECT_EQ(outcome.text, "GetProfileStringA default " + std::to_string(Row().profileError) +
                              "; library " + kFailure);
}

TEST_P(NotRegularFile, AsProgramFileHoldsNoVersionAtOnce) {
  TempInstall install;
  install.WriteInstallIni();
  const fs::path target = install.installDir() / "Pano.exe";
  Held held;
  Row().make(target, held);
  ASSERT_FALSE(HasFatalFailure());
  const ChildOutcome outcome = InChild([&] { return AsProgramFile(target.string()); });
  ASSERT_TRUE(outcome.finished) << "the calls did not return";
  ASSERT_TRUE(outcome.exitedCleanly);
  const std::string error = std::to_string(Row().versionError);
  EXPECT_EQ(outcome.text,
            "size 0 " + error + "; data 0 " + error + "; library " + std::string(kFailure));
}

INSTANTIATE_TEST_SUITE_P(Table, NotRegularFile,
                         ::testing::Combine(::testing::ValuesIn(kOpenWays),
                                            ::testing::Range<std::size_t>(0, Rows().size())),
                         [](const auto& row) {
                           return std::string(Rows()[std::get<1>(row.param)].name) + "_" +
                                  OpenWayName(std::get<0>(row.param));
                         });

// Each way a kernel tells that it cannot refuse at open makes the library
// open and look instead, and it keeps answering: a regular file read, a
// FIFO refused, in the stand-ins and in the loaded library alike.
TEST(OpenWithoutTheKernelsRefusal, EachSignOfAnOlderKernelIsTaken) {
  (void)LoadedLibrary::Get();
  TempInstall install;
  install.WriteInstallIni();
  MakeFifo(install.installDir() / "Pano.exe");
  const std::string fifo = (install.installDir() / "Pano.exe").string();
  for (const int error : {ENOSYS, EINVAL, EPERM}) {
    SCOPED_TRACE(std::strerror(error));
    const ChildOutcome outcome = RunGuarded([&] {
      if (!DenyOpenat2(error)) return std::string("no seccomp filter");
      return AsWinIni() + "; " + AsProgramFile(fifo);
    });
    ASSERT_TRUE(outcome.exitedCleanly);
    EXPECT_EQ(outcome.text, "GetProfileStringA " + install.installDir().string() +
                                " 0; library " + install.installDir().string() +
                                "; size 0 1812; data 0 1812; library " + kFailure);
  }
}

}  // namespace
}  // namespace gpvi::test
