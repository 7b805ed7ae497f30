// SPDX-License-Identifier: MIT
// The last error the size and data calls leave, as Windows' own functions
// leave it under Wine for the same files (tests/version/oracle/
// compare-version-errors.sh measures them side by side).
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <tuple>

#include "hostile/open_ways.h"

#include "version_fixture.h"

namespace gpvi::test {
namespace {

constexpr DWORD kUntouched = 12345;

namespace fs = std::filesystem;

struct ErrorCase {
  const char* name;
  // Makes the file in the test's folder and returns the name to ask for.
  std::function<fs::path(const fs::path& dir)> make;
  DWORD error;  // after the size call and after the data call
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

fs::path Put(const fs::path& path, const Bytes& bytes) {
  WriteBytes(path, bytes);
  return path;
}

const ErrorCase kCases[] = {
    {"MissingFile", [](const fs::path& d) { return d / "missing.exe"; }, 2},
    {"MissingFolder", [](const fs::path& d) { return d / "no-folder" / "x.exe"; }, 3},
    {"Folder", [](const fs::path& d) { return d; }, 5},
    {"NotAnImage", [](const fs::path& d) { return Put(d / "text.txt", Bytes{'h', 'i', '\n'}); },
     1812},
    {"Empty", [](const fs::path& d) { return Put(d / "e.exe", {}); }, 1812},
    {"ImageWithoutResources", [](const fs::path& d) { return Put(d / "p.exe", BuildPe(PeImage{})); },
     1812},
    {"ImageWithoutVersion",
     [](const fs::path& d) {
       PeImage image;
       image.otherResourceTypes = {3, 24};
       return Put(d / "n.exe", BuildPe(image));
     },
     1812},
    {"Typical",
     [](const fs::path& d) {
       return Put(d / "t.dll", BuildPeWithVersion(TypicalVersion({{"CompanyName", "Acme"}})));
     },
     0},
};

// Every case under both ways of opening the file.
class VersionLastError : public VersionFiles,
                         public ::testing::WithParamInterface<std::tuple<OpenWay, ErrorCase>> {};

TEST_P(VersionLastError, AsWindowsSaysIt) {
  const auto& [way, c] = GetParam();
  const ScopedOpenWay openWay(way);
  const auto path = c.make(Dir());
  SetLastError(kUntouched);
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), nullptr);
  EXPECT_EQ(GetLastError(), c.error) << "size call";
  EXPECT_EQ(size == 0, c.error != 0);
  std::vector<std::uint8_t> block(size != 0 ? size : 4096);
  // Once after the size call (its hand-over) and once on its own (a walk).
  for (int round = 0; round < 2; ++round) {
    SetLastError(kUntouched);
    const BOOL read = GetFileVersionInfoA(path.c_str(), 0, static_cast<DWORD>(block.size()),
                                          block.data());
    EXPECT_EQ(GetLastError(), c.error) << "data call " << round;
    EXPECT_EQ(read == FALSE, c.error != 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, VersionLastError,
                         ::testing::Combine(::testing::ValuesIn(kOpenWays),
                                            ::testing::ValuesIn(kCases)),
                         [](const auto& row) {
                           return std::string(std::get<1>(row.param).name) + "_" +
                                  OpenWayName(std::get<0>(row.param));
                         });

// Where Windows copies what fits of the block, a buffer without room for a
// node header is refused here, and says so.
TEST_F(VersionFiles, BufferWithoutRoomIsInsufficient) {
  const auto path = Write("t.dll", BuildPeWithVersion(TypicalVersion({{"CompanyName", "Acme"}})));
  std::uint8_t tiny[4] = {};
  SetLastError(kUntouched);
  EXPECT_EQ(GetFileVersionInfoA(path.c_str(), 0, sizeof tiny, tiny), FALSE);
  EXPECT_EQ(GetLastError(), 122U);
}

TEST(LastError, IsEachThreadsOwn) {
  SetLastError(7);
  DWORD other = 0;
  std::thread([&] {
    SetLastError(9);
    other = GetLastError();
  }).join();
  EXPECT_EQ(other, 9U);
  EXPECT_EQ(GetLastError(), 7U);
}

}  // namespace
}  // namespace gpvi::test
