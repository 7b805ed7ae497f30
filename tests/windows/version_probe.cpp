// SPDX-License-Identifier: MIT
// Measures, under Wine or Windows, what the system's version functions do
// with the names the library may hand them, and what each way of finding a
// file costs: the facts the Windows module_file.cpp is built on.
//
//   bash tests/windows/run_under_wine.sh /usr/lib/wine/wine64
//     build/mingw-x86_64/tests/windows/version_probe.exe
//     build/mingw-x86_64/tests/windows/trace_target.dll  (one line)
//
// The trace target is a real DLL of the same width, loaded as a module for
// the cases of a module already loaded.
//
// Every case prints what LoadLibraryExA as an image resource answers (the
// loader's view), what GetFileVersionInfoSizeA answers, and the CompanyName
// that the version functions read, which tells the files apart.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fixture_files.h"
#include "windows_text.h"
#include "support/pe_writer.h"

namespace {

using gpvi::test::Bytes;
using gpvi::wintest::MakeFolders;
using gpvi::wintest::NeStub;
using gpvi::wintest::RemoveTree;
using gpvi::wintest::Szdd;
using gpvi::wintest::VersionPe;
using gpvi::wintest::WriteFileBytes;

// Working tree of the probe, removed by main both before and after the cases. Files that must lie
// beside the host program are written outside it, so ProbeBehaviour deletes those itself.
constexpr char kRoot[] = "C:\\gpvi\\probe";

// Reads the way a caller of the version API must: size, block, translation, then the string. A
// failure at any step gives a marker in place of a name, so the printed row shows how far the
// reading got.
std::string CompanyOf(const char* name) {
  DWORD unused = 0;
  const DWORD size = GetFileVersionInfoSizeA(name, &unused);
  if (size == 0) return "-";
  std::vector<BYTE> block(size);
  if (GetFileVersionInfoA(name, 0, size, block.data()) == FALSE) return "(no data)";
  LPVOID value = nullptr;
  UINT length = 0;
  // The first translation's table, as the library reads it.
  std::array<char, 64> path{};
  // One translation entry is two WORDs, language and then code page. A value shorter than 4 bytes
  // would make the memcpy below read past its end.
  if (VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length) == FALSE ||
      length < 4) {
    return "(no translation)";
  }
  std::array<WORD, 2> translation{};
  std::memcpy(translation.data(), value, 4);
  // The bytes 09 04 B0 04 become 0x0409 and 0x04B0, and so \StringFileInfo\040904b0\CompanyName:
  // 36 characters and a terminator, well within the 64 of path.
  std::snprintf(path.data(), path.size(), "\\StringFileInfo\\%04x%04x\\CompanyName",
                static_cast<unsigned>(translation[0]), static_cast<unsigned>(translation[1]));
  if (VerQueryValueA(block.data(), path.data(), &value, &length) == FALSE) {
    return "(no CompanyName)";
  }
  // The value points into block, which dies on return, so the text has to be copied into the
  // returned string here.
  return static_cast<const char*>(value);
}

// Hands the same unchanged name to the loader and to the version functions, so a relative name
// goes through the search of each, and one printed row shows whether they agree.
void Probe(const char* what, const std::string& name) {
  HMODULE image =
      LoadLibraryExA(name.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  // Taken at once, before FreeLibrary or a later call can overwrite the thread's last error.
  const DWORD loadError = image == nullptr ? GetLastError() : 0;
  // Released before the version functions run, so that the probe's own mapping plays no part in
  // what they answer.
  if (image != nullptr) FreeLibrary(image);
  DWORD unused = 0;
  // Cleared so that an error printed beside size 0 cannot be one left over from the load above.
  SetLastError(0);
  const DWORD size = GetFileVersionInfoSizeA(name.c_str(), &unused);
  const DWORD sizeError = GetLastError();
  // The last error means nothing after a success, so a nonzero size prints error 0. The temporary
  // "error N" string lives until the whole printf call has ended, which keeps its c_str() valid.
  std::printf("%-44s image %-10s size %5lu (error %3lu)  reads %s\n", what,
              image != nullptr ? "loads" : ("error " + std::to_string(loadError)).c_str(),
              static_cast<unsigned long>(size), static_cast<unsigned long>(size != 0 ? 0 : sizeError),
              CompanyOf(name.c_str()).c_str());
}

// C:\a\b.exe gives C:\a. A path with no backslash comes back whole, because substr then takes npos
// as its length.
std::string Folder(const std::string& path) { return path.substr(0, path.find_last_of('\\')); }

// Runs three groups of cases: full paths, relative names, and a module already loaded. moduleDll
// should be a full path, since it is copied only after the current folder has changed to cwd,
// where a relative one would be looked up.
void ProbeBehaviour(const std::string& moduleDll) {
  char self[MAX_PATH] = {};
  // GetModuleFileNameA fills self and returns the length, and both happen before the string is
  // built from them.
  const std::string hostFolder = Folder(std::string(self, GetModuleFileNameA(nullptr, self, MAX_PATH)));
  const std::string files = std::string(kRoot) + "\\files";
  const std::string cwd = std::string(kRoot) + "\\cwd";
  MakeFolders(files);
  MakeFolders(cwd);

  std::puts("-- files that are not program images, by full path");
  WriteFileBytes(files + "\\text.exe", Bytes{'h', 'e', 'l', 'l', 'o', '\r', '\n'});
  Probe("a text file", files + "\\text.exe");
  // Ten bytes in all, too short for a DOS header. The letters PE are just text here, not a
  // signature that a header offset leads to.
  WriteFileBytes(files + "\\mz.exe", Bytes{'M', 'Z', 'n', 'o', 't', ' ', 'a', ' ', 'P', 'E'});
  Probe("MZ and nothing else", files + "\\mz.exe");
  WriteFileBytes(files + "\\ne.exe", NeStub());
  Probe("a 16-bit (NE) header", files + "\\ne.exe");
  WriteFileBytes(files + "\\szdd.exe", Szdd(VersionPe("compressed")));
  Probe("an LZ-compressed (SZDD) PE", files + "\\szdd.exe");
  {
    // A PE whose signatures are right but whose image size is impossible:
    // the loader refuses to map it as an image.
    auto built = gpvi::test::BuildPeWithLayout([] {
      gpvi::test::PeImage image;
      image.versions.push_back({0x0409, 1, gpvi::test::BuildVersionBlock(
                                               gpvi::test::TypicalVersion({{"CompanyName", "bad image"}}))});
      return image;
    }());
    // Offset 56 of the optional header is SizeOfImage in both PE32 and PE32+. Sixteen bytes is
    // less than the headers alone take up.
    gpvi::test::PatchU32(built.bytes, built.layout.optionalHeader + 56, 0x10);
    WriteFileBytes(files + "\\badimage.exe", built.bytes);
    Probe("PE signatures, SizeOfImage 16", files + "\\badimage.exe");
  }
  WriteFileBytes(files + "\\good.exe", VersionPe("good"));
  Probe("a PE with a version resource", files + "\\good.exe");
  Probe("a missing file", files + "\\missing.exe");
  Probe("a folder", files);

  std::puts("-- relative names (current folder elsewhere than the host's)");
  // Each planted file carries its location as CompanyName, so the "reads" column names the folder
  // that the search settled on.
  WriteFileBytes(hostFolder + "\\probe_app.dll", VersionPe("host folder"));
  WriteFileBytes(cwd + "\\probe_cwd.dll", VersionPe("current folder"));
  WriteFileBytes(hostFolder + "\\probe_both.dll", VersionPe("host folder"));
  WriteFileBytes(cwd + "\\probe_both.dll", VersionPe("current folder"));
  WriteFileBytes(hostFolder + "\\PROBESUB\\probe_sub.dll", VersionPe("host folder"));
  WriteFileBytes(cwd + "\\PROBESUB\\probe_sub.dll", VersionPe("current folder"));
  // The first candidate by name is no image, while the second is one: the row shows whether a
  // search stops at the first file or goes on to a usable one.
  WriteFileBytes(hostFolder + "\\probe_text.dll", Bytes{'h', 'e', 'l', 'l', 'o'});
  WriteFileBytes(cwd + "\\probe_text.dll", VersionPe("current folder"));
  WriteFileBytes(cwd + "\\probe_text_only.dll", Bytes{'h', 'e', 'l', 'l', 'o'});
  WriteFileBytes(cwd + "\\probe_szdd.dll", Szdd(VersionPe("compressed")));
  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, previous);
  // The relative cases depend on this folder. It must differ from the host's, or the two search
  // places could not be told apart.
  SetCurrentDirectoryA(cwd.c_str());
  Probe("only in the host's folder", "probe_app.dll");
  Probe("only in the current folder", "probe_cwd.dll");
  Probe("in both", "probe_both.dll");
  Probe("PROBESUB\\name, in both", "PROBESUB\\probe_sub.dll");
  Probe("text in host's folder, PE in current", "probe_text.dll");
  Probe("text only, in the current folder", "probe_text_only.dll");
  Probe("SZDD only, in the current folder", "probe_szdd.dll");

  std::puts("-- a module already loaded, asked by its base name");
  const std::string loadedFolder = std::string(kRoot) + "\\loaded";
  MakeFolders(loadedFolder);
  CopyFileA(moduleDll.c_str(), (loadedFolder + "\\probe_loaded.dll").c_str(), FALSE);
  // Three files now share one base name, each with its own CompanyName, so the rows below show
  // whether the loaded module or one of the two folders answers.
  WriteFileBytes(hostFolder + "\\probe_loaded.dll", VersionPe("host folder"));
  WriteFileBytes(cwd + "\\probe_loaded.dll", VersionPe("current folder"));
  const std::string loadedPath = loadedFolder + "\\probe_loaded.dll";
  // Without the data-file flags that Probe uses, this is a real load: the DLL's entry point runs,
  // and its base name becomes known to the loader.
  HMODULE loaded = LoadLibraryA(loadedPath.c_str());
  std::printf("loaded %s as a module (its CompanyName: Trace Works): %s\n", loadedPath.c_str(),
              loaded != nullptr ? "yes" : "no");
  Probe("base name of the loaded module", "probe_loaded.dll");
  Probe("full path of the loaded module", loadedPath);
  Probe(".\\name (current folder) of the loaded one", ".\\probe_loaded.dll");
  Probe("BASE NAME in other letter case", "PROBE_LOADED.DLL");
  // The last case repeats the first one of this group with the module let go, so a difference
  // between the two rows comes from its having been loaded.
  if (loaded != nullptr) FreeLibrary(loaded);
  Probe("the same name after FreeLibrary", "probe_loaded.dll");
  // Windows does not remove a folder that is a process's current one, so this has to precede
  // main's final RemoveTree.
  SetCurrentDirectoryA(previous);

  // Removing kRoot does not reach the host's folder. A new case that writes a file there must add
  // its name to this list.
  for (const char* name : {"probe_app.dll", "probe_both.dll", "probe_text.dll", "probe_loaded.dll"}) {
    DeleteFileA((hostFolder + "\\" + name).c_str());
  }
  RemoveTree(hostFolder + "\\PROBESUB");
}

// Median time of one call of `step`, in microseconds.
template <typename Step>
double MedianMicroseconds(Step step, int rounds = 301, int perRound = 5) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  // One entry per round. rounds must be at least 1, because the median is read from this vector
  // without a check for empty.
  std::vector<double> times;
  for (int r = 0; r < rounds; ++r) {
    LARGE_INTEGER start;
    LARGE_INTEGER end;
    QueryPerformanceCounter(&start);
    // Timing several calls together spreads the clock's own cost and coarse ticks over perRound
    // calls.
    for (int i = 0; i < perRound; ++i) step();
    QueryPerformanceCounter(&end);
    // At 10,000,000 ticks a second, 500 ticks for 5 calls make 500 * 1e6 / 1e7 / 5 = 10
    // microseconds per call.
    times.push_back(static_cast<double>(end.QuadPart - start.QuadPart) * 1e6 /
                    static_cast<double>(frequency.QuadPart) / perRound);
  }
  // Only the middle element needs its sorted place: with 301 rounds that is index 150, with 150
  // values on either side. A few rounds slowed by other work barely move it, as they would an
  // average.
  std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2),
                   times.end());
  return times[times.size() / 2];
}

void ProbeCosts() {
  std::puts("-- cost of each step on a 100 KiB PE, median microseconds per call");
  const std::string path = std::string(kRoot) + "\\cost\\Pano.exe";
  gpvi::test::PeImage image;
  image.versions.push_back(
      {0x0409, 1, gpvi::test::BuildVersionBlock(gpvi::test::TypicalVersion({{"CompanyName", "c"}}))});
  image.paddingBeforeResources = 100 * 1024;
  WriteFileBytes(path, gpvi::test::BuildPe(image));
  const char* name = path.c_str();
  DWORD unused = 0;
  // These untimed calls come first because the rows below reuse size and block, and the
  // VerQueryValueA row needs a block already filled.
  const DWORD size = GetFileVersionInfoSizeA(name, &unused);
  std::vector<BYTE> block(size);
  GetFileVersionInfoA(name, 0, size, block.data());

  struct Row {
    const char* what;
    double microseconds;
  };
  std::vector<Row> rows;
  rows.push_back({"GetModuleHandleA (not loaded)",
                  MedianMicroseconds([&] { (void)GetModuleHandleA(name); })});
  // FreeLibrary is part of the timed step: if the handle were kept, later calls would find the
  // file still mapped and measure something cheaper.
  rows.push_back({"LoadLibraryExA data+image resource, Free", MedianMicroseconds([&] {
                    HMODULE m = LoadLibraryExA(name, nullptr,
                                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
                    if (m != nullptr) FreeLibrary(m);
                  })});
  rows.push_back({"LoadLibraryExA as data file, Free", MedianMicroseconds([&] {
                    HMODULE m = LoadLibraryExA(name, nullptr, LOAD_LIBRARY_AS_DATAFILE);
                    if (m != nullptr) FreeLibrary(m);
                  })});
  rows.push_back({"CreateFileA, ReadFile 1 KiB, CloseHandle", MedianMicroseconds([&] {
                    // Sharing read, write and delete keeps the open from failing merely because
                    // another handle already has such access to the file.
                    HANDLE file = CreateFileA(name, GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                              nullptr, OPEN_EXISTING, 0, nullptr);
                    if (file != INVALID_HANDLE_VALUE) {
                      std::array<char, 1024> header{};
                      DWORD read = 0;
                      ReadFile(file, header.data(), header.size(), &read, nullptr);
                      CloseHandle(file);
                    }
                  })});
  rows.push_back({"CreateFileA, GetFileType, ReadFile 1 KiB, Close", MedianMicroseconds([&] {
                    HANDLE file = CreateFileA(name, GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                              nullptr, OPEN_EXISTING, 0, nullptr);
                    if (file != INVALID_HANDLE_VALUE) {
                      std::array<char, 1024> header{};
                      DWORD read = 0;
                      // A name can also open a device or a pipe, where a read may block. The row
                      // differs from the one before only by this check, so comparing the two gives
                      // its price.
                      if (GetFileType(file) == FILE_TYPE_DISK) {
                        ReadFile(file, header.data(), header.size(), &read, nullptr);
                      }
                      CloseHandle(file);
                    }
                  })});
  rows.push_back({"GetFileAttributesA", MedianMicroseconds([&] { (void)GetFileAttributesA(name); })});
  rows.push_back({"GetFileVersionInfoSizeA",
                  MedianMicroseconds([&] { (void)GetFileVersionInfoSizeA(name, &unused); })});
  rows.push_back({"GetFileVersionInfoA", MedianMicroseconds([&] {
                    (void)GetFileVersionInfoA(name, 0, size, block.data());
                  })});
  // The figure covers all three lookups together, not one. They work on the block in memory and
  // open no file.
  rows.push_back({"VerQueryValueA x3", MedianMicroseconds([&] {
                    LPVOID value = nullptr;
                    UINT length = 0;
                    VerQueryValueA(block.data(), "\\", &value, &length);
                    VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length);
                    VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\CompanyName", &value,
                                   &length);
                  })});
  rows.push_back({"GetProfileStringA", MedianMicroseconds([&] {
                    std::array<char, 260> text{};
                    GetProfileStringA("Quorvel Install", "InstallDirectory", "", text.data(),
                                      text.size());
                  })});
  // Printed only after the last measurement, so console output does not fall between the timed
  // steps.
  for (const Row& row : rows) std::printf("%-44s %9.1f\n", row.what, row.microseconds);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: version_probe TRACE_TARGET_DLL\n", stderr);
    return 2;
  }
  // Without these modes a failed open or load could raise a system message box and hold up an
  // unattended run.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  std::printf("%zu-bit\n", sizeof(void*) * 8);
  // Leftovers of an interrupted run could change the answers, so the cases start from an empty
  // tree.
  RemoveTree(kRoot);
  ProbeBehaviour(gpvi::wintest::WindowsPath(argv[1]));
  ProbeCosts();
  RemoveTree(kRoot);
  return 0;
}
