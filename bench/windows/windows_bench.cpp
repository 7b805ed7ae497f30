// SPDX-License-Identifier: MIT
// What a query of GetPanoVersionInfo.dll costs under Wine (or Windows),
// beside Windows' own functions asked directly for the same item: the
// install directory from Win.ini (GetProfileStringA), then the target's
// version data (GetFileVersionInfoSizeA, GetFileVersionInfoA) and the three
// look-ups a query makes (VerQueryValueA of the root, the translation
// table and the string). Both run in the same rounds, one after the other,
// so the ratios come from one run on one machine state.
//
// usage: windows_bench DLL [ROUNDS]    (bench/windows/run.sh runs both widths)
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fixture_files.h"
#include "support/pe_writer.h"
#include "support/scenarios.h"
#include "windows_text.h"

namespace {

using Query = const char*(WINAPI*)();

constexpr char kInstallFolder[] = "C:\\gpvi\\bench";
constexpr int kCallsPerRound = 5;

// The same item as TQGetPanoCompanyName, by Windows' functions alone.
bool DirectCompanyName(std::vector<BYTE>& block, std::array<char, 260>& answer) {
  std::array<char, 260> folder{};
  GetProfileStringA("Quorvel Install", "InstallDirectory", "", folder.data(), folder.size());
  std::array<char, 300> path{};
  std::snprintf(path.data(), path.size(), "%s\\Pano.exe", folder.data());
  DWORD unused = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.data(), &unused);
  if (size == 0) return false;
  block.resize(size);
  if (GetFileVersionInfoA(path.data(), 0, size, block.data()) == FALSE) return false;
  LPVOID value = nullptr;
  UINT length = 0;
  if (VerQueryValueA(block.data(), "\\", &value, &length) == FALSE) return false;
  if (VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length) == FALSE ||
      length < 4) {
    return false;
  }
  std::array<WORD, 2> translation{};
  std::memcpy(translation.data(), value, sizeof translation);
  std::array<char, 64> stringPath{};
  std::snprintf(stringPath.data(), stringPath.size(), "\\StringFileInfo\\%04x%04x\\CompanyName",
                static_cast<unsigned>(translation[0]), static_cast<unsigned>(translation[1]));
  if (VerQueryValueA(block.data(), stringPath.data(), &value, &length) == FALSE) return false;
  lstrcpynA(answer.data(), static_cast<const char*>(value), static_cast<int>(answer.size()));
  return true;
}

double Now() {
  static const double ticksPerMicrosecond = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart) / 1e6;
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) / ticksPerMicrosecond;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Case {
  const char* name;
  Query query;  // null: Windows' own functions
  std::vector<double> microseconds;  // per call, one entry a round
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: windows_bench DLL [ROUNDS]\n", stderr);
    return 2;
  }
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 101;
  using namespace gpvi;
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

  // A 100 KiB program file with a typical version resource, and a Win.ini
  // that names its folder.
  test::PeImage image;
  image.versions.push_back(
      {0x0409, 1,
       test::BuildVersionBlock(test::TypicalVersion(
           {{"CompanyName", "Quorvel Systems GmbH"}, {"FileVersion", "7.4.2"},
            {"ProductVersion", "7.4 R2"}},
           0x00070004, 0x000204A3))});
  image.paddingBeforeResources = 100 * 1024;
  wintest::WinIni winIni;
  if (!wintest::WriteFileBytes(std::string(kInstallFolder) + "\\Pano.exe", test::BuildPe(image)) ||
      !winIni.Write(test::WithInstallDir(test::InstallIni(), kInstallFolder))) {
    std::fputs("windows_bench: fixtures can't be written\n", stderr);
    return 1;
  }
  HMODULE library = LoadLibraryA(wintest::WindowsPath(argv[1]).c_str());
  if (library == nullptr) {
    std::fputs("windows_bench: the DLL does not load\n", stderr);
    return 1;
  }
  auto resolve = [library](const char* name) {
    return reinterpret_cast<Query>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
  };
  std::array<Case, 4> cases = {{
      {"Windows' own functions", nullptr, {}},
      {"TQGetPanoCompanyName", resolve("TQGetPanoCompanyName"), {}},
      {"TQGetPanoFileVersion2", resolve("TQGetPanoFileVersion2"), {}},
      {"TQGetPanoInstallPath", resolve("TQGetPanoInstallPath"), {}},
  }};

  std::vector<BYTE> block;
  std::array<char, 260> answer{};
  if (!DirectCompanyName(block, answer) || cases[1].query == nullptr ||
      std::strcmp(cases[1].query(), answer.data()) != 0) {
    std::fputs("windows_bench: the library and Windows do not answer alike\n", stderr);
    return 1;
  }
  // Interleaved: every round times each case in turn, so a change in the
  // machine's load touches all of them alike.
  for (int round = 0; round < rounds; ++round) {
    for (Case& entry : cases) {
      const double start = Now();
      for (int i = 0; i < kCallsPerRound; ++i) {
        if (entry.query != nullptr) {
          (void)entry.query();
        } else {
          (void)DirectCompanyName(block, answer);
        }
      }
      entry.microseconds.push_back((Now() - start) / kCallsPerRound);
    }
  }

  const double floor = Median(cases[0].microseconds);
  std::printf("%zu-bit, %d rounds of %d calls, median per call\n", sizeof(void*) * 8, rounds,
              kCallsPerRound);
  std::printf("%-24s %12s %10s %16s\n", "case", "us per call", "x Windows", "x Windows (rounds)");
  for (const Case& entry : cases) {
    // Also the median of each round's own ratio, which drift can't move.
    std::vector<double> ratios;
    for (std::size_t r = 0; r < entry.microseconds.size(); ++r) {
      ratios.push_back(entry.microseconds[r] / cases[0].microseconds[r]);
    }
    std::printf("%-24s %12.1f %10.3f %16.3f\n", entry.name, Median(entry.microseconds),
                Median(entry.microseconds) / floor, Median(ratios));
  }
  FreeLibrary(library);
  wintest::RemoveTree(kInstallFolder);
  return 0;
}
