// SPDX-License-Identifier: MIT
// How much of its caller's stack each export of GetPanoVersionInfo.dll
// takes under Wine (or Windows), beside Windows' own functions that a query
// calls, asked directly for the same items: each call the first on a fresh
// thread, the stack below it painted beforehand (tests/support/stack_depth).
// A query's total holds Windows' functions' frames under the DLL's own; the
// DLL's own part is at least the total less the deepest of Windows'
// functions alone.
//
// usage: windows_stack DLL    (bench/windows/run.sh runs both widths)
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "fixture_files.h"
#include "queries/export_catalogue.h"
#include "support/pe_writer.h"
#include "support/scenarios.h"
#include "support/stack_depth.h"
#include "windows_text.h"

namespace {

using Query = const char*(WINAPI*)();
using Paste = int(WINAPI*)(const char*, char*);

constexpr char kInstallFolder[] = "C:\\gpvi\\stack";
// Room for the paint and far more.
constexpr std::size_t kThreadStack = std::size_t{1} << 20;

template <typename Call>
std::size_t OnFreshThread(Call&& call) {
  std::size_t bytes = 0;
  if (!gpvi::test::RunOnThreadWith(kThreadStack,
                                   [&] { bytes = gpvi::test::StackBytesOf(call); })) {
    return 0;
  }
  return bytes;
}

// Windows' functions that a version query calls, each alone, with what
// the DLL hands them: the largest of them.
std::size_t WindowsFunctionsAlone() {
  const std::string path = std::string(kInstallFolder) + "\\Pano.exe";
  struct Measured {
    const char* name;
    std::size_t bytes;
  };
  std::vector<BYTE> block(4096);
  std::array<char, 131> text{};
  DWORD unused = 0;
  const std::vector<Measured> measured = {
      {"GetProfileStringA", OnFreshThread([&] {
         GetProfileStringA("Quorvel Install", "InstallDirectory", "FAILURE", text.data(),
                           static_cast<DWORD>(text.size()));
       })},
      {"CreateFileA, ReadFile, CloseHandle", OnFreshThread([&] {
         HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
         DWORD read = 0;
         ReadFile(file, block.data(), 4096, &read, nullptr);
         CloseHandle(file);
       })},
      {"GetFileVersionInfoSizeA",
       OnFreshThread([&] { GetFileVersionInfoSizeA(path.c_str(), &unused); })},
      {"GetFileVersionInfoA", OnFreshThread([&] {
         GetFileVersionInfoA(path.c_str(), 0, static_cast<DWORD>(block.size()), block.data());
       })},
      {"VerQueryValueA", OnFreshThread([&] {
         LPVOID value = nullptr;
         UINT length = 0;
         VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\CompanyName", &value,
                        &length);
       })},
  };
  std::size_t deepest = 0;
  for (const Measured& entry : measured) {
    std::printf("  %-36s %6zu\n", entry.name, entry.bytes);
    deepest = std::max(deepest, entry.bytes);
  }
  return deepest;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: windows_stack DLL\n", stderr);
    return 2;
  }
  using namespace gpvi;
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  wintest::WinIni winIni;
  const test::Bytes program = test::BuildPeWithVersion(test::TypicalVersion(
      {{"CompanyName", "Quorvel Systems GmbH"}, {"FileVersion", "7.4.2"},
       {"ProductVersion", "7.4 R2"}}));
  for (const char* file : {"\\Pano.exe", "\\quorvel.exe", "\\fg.exe"}) {
    if (!wintest::WriteFileBytes(std::string(kInstallFolder) + file, program)) return 1;
  }
  if (!winIni.Write(test::WithInstallDir(test::InstallIni(), kInstallFolder))) return 1;
  HMODULE library = LoadLibraryA(wintest::WindowsPath(argv[1]).c_str());
  if (library == nullptr) {
    std::fputs("windows_stack: the DLL does not load\n", stderr);
    return 1;
  }
  const auto address = [library](const char* name) {
    return reinterpret_cast<void (*)()>(GetProcAddress(library, name));
  };

  std::printf("%zu-bit: bytes of the caller's stack, each call the first on a fresh thread\n",
              sizeof(void*) * 8);
  // The process's first version query also loads version.dll.
  const auto first = reinterpret_cast<Query>(address("TQGetPanoCompanyName"));
  const std::size_t firstQuery = OnFreshThread([&] { first(); });
  std::printf("  %-36s %6zu\n", "the process's first query", firstQuery);
  std::size_t largest = 0;
  for (const ExportEntry& entry : kExportCatalogue) {
    const std::string name(entry.name);
    std::size_t bytes = 0;
    if (entry.kind == ExportKind::Paste) {
      const auto paste = reinterpret_cast<Paste>(address(name.c_str()));
      std::array<char, 64> output{};
      bytes = OnFreshThread([&] { paste("TQGetPanoComments", output.data()); });
    } else {
      const auto query = reinterpret_cast<Query>(address(name.c_str()));
      bytes = OnFreshThread([&] { query(); });
    }
    std::printf("  %-36s %6zu\n", name.c_str(), bytes);
    largest = std::max(largest, bytes);
  }
  std::printf("Windows' functions alone, as a query calls them:\n");
  const std::size_t windows = WindowsFunctionsAlone();
  std::printf("largest export %zu (first query %zu); Windows' functions alone up to %zu; the "
              "DLL's own frames over them at least %zu\n",
              largest, firstQuery, windows, largest > windows ? largest - windows : 0);
  FreeLibrary(library);
  wintest::RemoveTree(kInstallFolder);
  return 0;
}
