// SPDX-License-Identifier: MIT
// One damaged or hostile target file per process, as a host meets it: the
// table of damaged program files (support/pe_corruptions.h) and the targets
// no table row can describe (a named pipe and a FIFO whose writer never
// writes, a file another process holds with share mode 0, a sparse file past
// 2 GiB), each as Pano.exe. run_damaged_rows.sh runs every row in a process
// of its own under Wine's heap checking.
//
//   damaged_host list             the rows' names, one a line
//   damaged_host dll DLL ROW      through the DLL's exports; exit 0 when both
//                                 queries give the row's answer
//   damaged_host system ROW       the system's version functions called the
//                                 way the reader calls them, with nothing in
//                                 between: what the DLL guards against
//   damaged_host time PATH        the system's functions on any file, timed:
//                                 what an image's size costs them
//   damaged_host hold PATH EVENT  (internal) holds PATH open with share mode 0
//                                 and signals EVENT, until it is ended
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fixture_files.h"
#include "library_exports.h"
#include "support/pe_corruptions.h"
#include "support/pe_writer.h"
#include "support/scenarios.h"
#include "test_report.h"
#include "windows_text.h"

namespace {

using gpvi::test::Bytes;
using gpvi::test::CorruptionOutcome;
using gpvi::test::PeCorruption;
using gpvi::test::PeCorruptions;

constexpr char kFolder[] = "C:\\gpvi\\damaged";
constexpr char kTarget[] = "C:\\gpvi\\damaged\\Pano.exe";
constexpr char kPipeFolder[] = "\\\\.\\pipe\\gpvi-damaged";
constexpr char kNoEntry[] = "No Win.ini entry found";
constexpr std::uint64_t kSparseSize = 0x86000000ULL;  // 2.1 GiB

// What a row leaves while its queries run; released when the row is done.
struct Staged {
  std::string installFolder = kFolder;
  std::vector<HANDLE> handles;
  std::function<void()> release;
};

struct Row {
  std::string name;
  // The answers of TQGetPanoFileVersion1 and TQGetPanoFileVersion2.
  std::string text;
  std::string numeric;
  std::function<bool(Staged&)> stage;
};

bool WriteTarget(const Bytes& bytes) { return gpvi::wintest::WriteFileBytes(kTarget, bytes); }

// Rows that Windows' own functions read otherwise than the Linux build, and
// safely so, within the file and the block: their FileVersion texts.
struct SystemReading {
  const char* row;
  const char* text;
};
constexpr SystemReading kSystemReadings[] = {
    // Mapped as an image, the resource section's bytes lie over the
    // section listed first, where the Linux build reads that section's zeros.
    {"OverlappingSectionFirstWithoutResources", gpvi::test::kCorruptionFileVersion},
    // The text runs on to the next zero character, through the next node's
    // header and key, where the Linux build stops at the node's end.
    {"ValueLengthAllOnesWithoutTerminator", "7.2.0.11 (hostile)*\x05\x01ProductName"},
};

// The Linux build's answers for a table row; the failure text for both
// queries where Windows turns the file away.
Row TableRow(const PeCorruption& c) {
  Row row{c.name, kNoEntry, kNoEntry, [&c](Staged&) { return WriteTarget(BuildCorruptedPe(c)); }};
  for (const SystemReading& reading : kSystemReadings) {
    if (row.name == reading.row) {
      row.text = reading.text;
      row.numeric = gpvi::test::kCorruptionNumericVersion;
      return row;
    }
  }
  if (c.refusedOnWindows) return row;
  switch (c.outcome) {
    case CorruptionOutcome::Fails:
    case CorruptionOutcome::NoRecord:
      break;
    case CorruptionOutcome::Reads:
      row.text = gpvi::test::kCorruptionFileVersion;
      row.numeric = gpvi::test::kCorruptionNumericVersion;
      break;
    case CorruptionOutcome::NoTranslation:
      row.text = "";
      row.numeric = gpvi::test::kCorruptionNumericVersion;
      break;
  }
  return row;
}

Bytes TypicalFile() { return BuildCorruptedPe(PeCorruptions().front()); }

// The typical file whose resource section, raw data and image run to 2.1
// GiB, the bytes past the typical ones a hole.
bool StageSparse(Staged&) {
  gpvi::test::PeImage image;
  image.otherResourceTypes = {3, 24};
  image.versions.push_back(
      {0x0409, 1, gpvi::test::BuildVersionBlock(gpvi::test::CorruptionBaseResource())});
  gpvi::test::BuiltPe built = gpvi::test::BuildPeWithLayout(image);
  const gpvi::test::PeLayout& l = built.layout;
  const auto rawSize = static_cast<std::uint32_t>(kSparseSize - l.resourceSection);
  gpvi::test::PatchU32(built.bytes, *l.resourceSectionHeader + gpvi::test::kSectionSizeOfRawData,
                       rawSize);
  gpvi::test::PatchU32(built.bytes, *l.resourceSectionHeader + gpvi::test::kSectionVirtualSize,
                       rawSize);
  gpvi::test::PatchU32(built.bytes, l.optionalHeader + gpvi::test::kSizeOfImageField,
                       l.resourceSectionRva + rawSize);
  if (!WriteTarget(built.bytes)) return false;
  HANDLE file = CreateFileA(kTarget, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(kSparseSize);
  const bool ok =
      SetFilePointerEx(file, end, nullptr, FILE_BEGIN) != FALSE && SetEndOfFile(file) != FALSE;
  CloseHandle(file);
  return ok;
}

// A pipe whose server never writes: a read of it would wait forever.
bool StageNamedPipe(Staged& staged) {
  staged.installFolder = kPipeFolder;
  HANDLE pipe = CreateNamedPipeA((std::string(kPipeFolder) + "\\Pano.exe").c_str(),
                                 PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                                 PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return false;
  staged.handles.push_back(pipe);
  return true;
}

// Another process holds the file open, sharing nothing.
bool StageHeld(Staged& staged) {
  if (!WriteTarget(TypicalFile())) return false;
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (ready == nullptr) return false;
  staged.handles.push_back(ready);
  SetHandleInformation(ready, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string command = std::string("\"") + self + "\" hold " + kTarget + " " +
                        std::to_string(reinterpret_cast<std::uintptr_t>(ready));
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &child) == FALSE) {
    return false;
  }
  CloseHandle(child.hThread);
  staged.handles.push_back(child.hProcess);
  staged.release = [process = child.hProcess] {
    TerminateProcess(process, 0);
    WaitForSingleObject(process, 10000);
  };
  const HANDLE waited[] = {ready, child.hProcess};
  return WaitForMultipleObjects(2, waited, FALSE, 30000) == WAIT_OBJECT_0;
}

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = [] {
    std::vector<Row> all;
    for (const PeCorruption& c : PeCorruptions()) all.push_back(TableRow(c));
    // The FIFO is made by run_damaged_rows.sh, which Linux calls alone can.
    all.push_back({"FifoIdleWriter", kNoEntry, kNoEntry, [](Staged&) { return true; }});
    all.push_back({"NamedPipeIdleWriter", kNoEntry, kNoEntry, StageNamedPipe});
    all.push_back({"HeldWithShareModeNone", kNoEntry, kNoEntry, StageHeld});
    // Its version data read as any other on Linux; the DLL turns it away
    // before the system's functions map 2.1 GiB.
    all.push_back({"SparsePast2GiB", kNoEntry, kNoEntry, StageSparse});
    return all;
  }();
  return rows;
}

const Row* FindRow(const std::string& name) {
  for (const Row& row : Rows()) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// The row's target in place and Win.ini naming its folder; false (and
// nothing else done) when that fails.
bool Stage(const Row& row, Staged& staged) {
  if (!row.stage(staged)) return false;
  gpvi::wintest::WinIni winIni;
  return winIni.Write(gpvi::test::WithInstallDir(gpvi::test::InstallIni(), staged.installFolder));
}

// Every heap of the process checked whole, as far as the heap's debug
// settings let the system tell (Wine's heap channel turns on its tail and
// free checks): false when a block's bounds or a free block were written.
bool HeapsIntact() {
  std::vector<HANDLE> heaps(64);
  DWORD count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
  if (count > heaps.size()) {
    heaps.resize(count);
    count = GetProcessHeaps(count, heaps.data());
  }
  bool intact = true;
  for (DWORD i = 0; i < count && i < heaps.size(); ++i) {
    if (HeapValidate(heaps[i], 0, nullptr) == FALSE) {
      std::printf("HEAP: heap %lu of %lu damaged\n", i, count);
      intact = false;
    }
  }
  return intact;
}

void Release(Staged& staged) {
  if (staged.release) staged.release();
  for (HANDLE handle : staged.handles) CloseHandle(handle);
  staged.handles.clear();
}

int RunThroughDll(const std::string& dll, const Row& row) {
  gpvi::wintest::TestReport report;
  Staged staged;
  if (report.Check(Stage(row, staged), row.name + ": the target can't be made")) {
    gpvi::wintest::LibraryExports library(gpvi::wintest::WindowsPath(dll), report);
    if (library.Loaded()) {
      const char* text = library.Query("TQGetPanoFileVersion1");
      const char* numeric = library.Query("TQGetPanoFileVersion2");
      std::printf("%s: \"%s\" \"%s\"\n", row.name.c_str(),
                  gpvi::wintest::Escaped(text != nullptr ? text : "(null)").c_str(),
                  gpvi::wintest::Escaped(numeric != nullptr ? numeric : "(null)").c_str());
      report.CheckText(text != nullptr ? text : "(null)", row.text, row.name + " FileVersion1");
      report.CheckText(numeric != nullptr ? numeric : "(null)", row.numeric,
                       row.name + " FileVersion2");
    }
    report.Check(HeapsIntact(), row.name + ": the heap was written past a block");
  }
  Release(staged);
  std::fflush(stdout);
  return report.AllPassed() ? 0 : 1;
}

// The reader's own calls, on the system's functions.
int RunOnSystem(const Row& row) {
  Staged staged;
  if (!Stage(row, staged)) {
    std::printf("%s: the target can't be made\n", row.name.c_str());
    return 1;
  }
  const std::string target = staged.installFolder + "\\Pano.exe";
  DWORD unused = 0;
  SetLastError(0);
  const DWORD size = GetFileVersionInfoSizeA(target.c_str(), &unused);
  std::printf("%s: size %lu, last error %lu", row.name.c_str(), size, GetLastError());
  if (size != 0) {
    std::vector<BYTE> block(size);
    SetLastError(0);
    const BOOL read = GetFileVersionInfoA(target.c_str(), 0, size, block.data());
    std::printf("; data %d, last error %lu", read, GetLastError());
    LPVOID value = nullptr;
    UINT length = 0;
    if (read != FALSE &&
        VerQueryValueA(block.data(), gpvi::test::kCorruptionFileVersionKey, &value, &length)) {
      std::printf("; FileVersion \"%s\"",
                  gpvi::wintest::Escaped(static_cast<const char*>(value)).c_str());
    }
  }
  std::printf("\n");
  const bool intact = HeapsIntact();
  std::fflush(stdout);
  Release(staged);
  return intact ? 0 : 3;
}

int TimeSystem(const std::string& path) {
  LARGE_INTEGER frequency;
  LARGE_INTEGER start;
  LARGE_INTEGER end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  DWORD unused = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &unused);
  std::vector<BYTE> block(size);
  const BOOL read = size != 0 && GetFileVersionInfoA(path.c_str(), 0, size, block.data());
  QueryPerformanceCounter(&end);
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
  std::printf("%s: size %lu, data %d, %.1f ms, peak working set %zu KiB\n", path.c_str(), size,
              read,
              1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
                  static_cast<double>(frequency.QuadPart),
              static_cast<std::size_t>(memory.PeakWorkingSetSize / 1024));
  return 0;
}

int Hold(const char* path, const char* event) {
  HANDLE file =
      CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  SetEvent(reinterpret_cast<HANDLE>(std::strtoull(event, nullptr, 10)));
  Sleep(INFINITE);
  return 0;
}

// Calibrates the heap checks: a block of the C runtime's heap, where the
// reader's version data live, written `bytes` past its end.
int Overrun(std::size_t bytes) {
  constexpr std::size_t kSize = 40;
  auto* block = static_cast<unsigned char*>(std::malloc(kSize));
  if (block == nullptr) return 1;
  std::memset(block, 'x', kSize + bytes);
  std::printf("overrun block at %p\n", static_cast<void*>(block));
  const bool intact = HeapsIntact();
  std::free(block);
  std::printf("overrun %zu: %s\n", bytes, intact ? "not seen" : "seen");
  return intact ? 0 : 3;
}

LONG WINAPI TellCrash(EXCEPTION_POINTERS* exception) {
  // On a line of its own, whatever was being printed.
  std::printf("\nCRASH: exception %08lx at %p\n", exception->ExceptionRecord->ExceptionCode,
              exception->ExceptionRecord->ExceptionAddress);
  std::fflush(stdout);
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

int main(int argc, char** argv) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(TellCrash);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "list" && argc == 2) {
    for (const Row& row : Rows()) std::printf("%s\n", row.name.c_str());
    return 0;
  }
  if (mode == "hold" && argc == 4) return Hold(argv[2], argv[3]);
  if (mode == "time" && argc == 3) return TimeSystem(gpvi::wintest::WindowsPath(argv[2]));
  if (mode == "overrun" && argc == 3) return Overrun(std::strtoul(argv[2], nullptr, 10));
  const Row* row = nullptr;
  if (mode == "dll" && argc == 4) row = FindRow(argv[3]);
  if (mode == "system" && argc == 3) row = FindRow(argv[2]);
  if (row == nullptr) {
    std::fputs("usage: damaged_host list | dll DLL ROW | system ROW\n", stderr);
    return 2;
  }
  return mode == "dll" ? RunThroughDll(argv[2], *row) : RunOnSystem(*row);
}
