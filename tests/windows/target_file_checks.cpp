// SPDX-License-Identifier: MIT
#include "target_file_checks.h"

#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "fixture_files.h"
#include "platform/checked_cursor.h"
#include "support/pe_writer.h"
#include "support/scenarios.h"

namespace gpvi::wintest {
namespace {

using test::Bytes;

constexpr char kRoot[] = "C:\\gpvi\\targets";
constexpr char kNoEntry[] = "No Win.ini entry found";

// The same image with its PE header moved `delta` bytes further into the
// file (a multiple of the file alignment): e_lfanew, the headers' size and
// every section's file offset move with it.
Bytes WithHeaderMovedBy(std::uint32_t delta) {
  test::PeImage image;
  image.versions.push_back(
      {0x0409, 1, test::BuildVersionBlock(test::TypicalVersion({{"CompanyName", "far header"}}))});
  auto built = test::BuildPeWithLayout(image);
  Bytes& bytes = built.bytes;
  // These offsets were taken before the insertion. Fields from the PE signature on are found at
  // offset + delta, while e_lfanew lies ahead of the inserted zeros and keeps its place.
  const auto& layout = built.layout;
  const auto at = static_cast<std::ptrdiff_t>(layout.peSignature);
  bytes.insert(bytes.begin() + at, delta, 0);
  // The view is made anew for each read, as the insertion may have moved the buffer. A read
  // outside the image gives 0.
  auto u32 = [&bytes](std::uint64_t offset) {
    return ByteView(bytes.data(), bytes.size()).U32(offset).value_or(0);
  };
  test::PatchU32(bytes, layout.eLfanewField, u32(layout.eLfanewField) + delta);
  // SizeOfHeaders is 60 bytes into the optional header; it must grow too, since the headers now
  // reach delta bytes further.
  const std::uint64_t sizeOfHeaders = layout.optionalHeader + delta + 60;
  test::PatchU32(bytes, sizeOfHeaders, u32(sizeOfHeaders) + delta);
  for (std::uint32_t i = 0; i < layout.sectionCount; ++i) {
    const std::uint64_t field =
        layout.sectionTable + delta + i * test::kSectionHeaderSize + test::kSectionPointerToRawData;
    // A pointer of 0 means the section has no data in the file, so it has to stay 0.
    if (u32(field) != 0) test::PatchU32(bytes, field, u32(field) + delta);
  }
  return bytes;
}

// Just a 64-byte DOS header. The two bytes at 0x3C are little-endian, so e_lfanew reads 0xFFFF, or
// 65535, far beyond the file's end.
Bytes PeOffsetPastTheEnd() {
  Bytes bytes(0x40, 0);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  bytes[0x3C] = 0xFF;
  bytes[0x3D] = 0xFF;
  return bytes;
}

// One row of the table in RunFullPathCases. A row that leaves out installDir has the folder's path
// written to Win.ini unchanged.
struct FullPathCase {
  const char* title;
  std::function<bool(const std::string& folder)> prepare;  // writes folder\Pano.exe
  const char* expected;
  // The install directory as Win.ini holds it, from the folder's path.
  std::function<std::string(const std::string& folder)> installDir = [](const std::string& f) {
    return f;
  };
};

// The returned function owns its bytes, because it is called only after the whole table has been
// built.
std::function<bool(const std::string&)> Writes(Bytes bytes) {
  return [bytes = std::move(bytes)](const std::string& folder) {
    return WriteFileBytes(folder + "\\Pano.exe", bytes);
  };
}

void RunFullPathCases(const LibraryExports& library, WinIni& winIni, TestReport& report) {
  const std::vector<FullPathCase> cases = {
      {"a PE whose header starts past the first kilobyte", Writes(WithHeaderMovedBy(0x800)),
       "far header"},
      {"a text file", Writes(Bytes{'h', 'e', 'l', 'l', 'o'}), kNoEntry},
      {"a 16-bit program's header (NE)", Writes(NeStub()), kNoEntry},
      {"an LZ-compressed PE", Writes(Szdd(VersionPe("compressed"))), kNoEntry},
      {"MZ whose header offset points past the end", Writes(PeOffsetPastTheEnd()), kNoEntry},
      {"a folder named Pano.exe",
       [](const std::string& folder) { return MakeFolders(folder + "\\Pano.exe"); }, kNoEntry},
      {"an empty file", Writes(Bytes{}), kNoEntry},
      {"'/' as the separator", Writes(VersionPe("slashes")), "slashes",
       [](const std::string& folder) {
         // Only the spelling in Win.ini changes, "C:/gpvi/targets/full7" for instance; the file
         // itself was written through the backslash path.
         std::string slashes = folder;
         std::replace(slashes.begin(), slashes.end(), '\\', '/');
         return slashes;
       }},
      {"a \\\\?\\ path", Writes(VersionPe("long form")), "long form",
       [](const std::string& folder) { return "\\\\?\\" + folder; }},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const FullPathCase& entry = cases[i];
    // A folder per row keeps one row's file from answering for another, even when a failed fixture
    // skips the removal below.
    const std::string folder = std::string(kRoot) + "\\full" + std::to_string(i);
    RemoveTree(folder);
    const bool ready = MakeFolders(folder) && entry.prepare(folder) &&
                       winIni.Write(test::WithInstallDir(test::InstallIni(), entry.installDir(folder)));
    if (!report.Check(ready, std::string(entry.title) + ": fixtures can't be written")) continue;
    const char* answer = library.Query("TQGetPanoCompanyName");
    report.CheckText(answer == nullptr ? "(null)" : answer, entry.expected,
                     std::string("full path, ") + entry.title);
    RemoveTree(folder);
  }
}

// A target the host has open for writing (sharing reads) is still read.
void CheckFileOpenForWriting(const LibraryExports& library, WinIni& winIni, TestReport& report) {
  const std::string folder = std::string(kRoot) + "\\open";
  const std::string pano = folder + "\\Pano.exe";
  if (!report.Check(WriteFileBytes(pano, VersionPe("open elsewhere")) &&
                        winIni.Write(test::WithInstallDir(test::InstallIni(), folder)),
                    "open for writing: fixtures can't be written")) {
    return;
  }
  // This handle holds write access and shares reading but not writing. Another open succeeds only
  // if it asks for no write access and itself shares writing; one that shares reading alone meets
  // a sharing violation.
  HANDLE writer = CreateFileA(pano.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  const char* answer = library.Query("TQGetPanoCompanyName");
  report.CheckText(answer == nullptr ? "(null)" : answer, "open elsewhere",
                   "a target the host has open for writing");
  // Closed before the removal, since a deleted file with an open handle can keep its folder from
  // going away.
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  RemoveTree(folder);
}

// A named pipe waits for its server: were it read like a file, the query
// would never return. The pipe is a device, and fails at once.
void CheckNamedPipe(const LibraryExports& library, WinIni& winIni, TestReport& report) {
  // Used as the install directory, this prefix makes the target path equal to the pipe's full
  // name, "\\.\pipe\gpvi-target\Pano.exe".
  const std::string folder = "\\\\.\\pipe\\gpvi-target";
  HANDLE pipe = CreateNamedPipeA((folder + "\\Pano.exe").c_str(), PIPE_ACCESS_DUPLEX,
                                 PIPE_TYPE_BYTE | PIPE_WAIT, 4, 4096, 4096, 0, nullptr);
  if (!report.Check(pipe != INVALID_HANDLE_VALUE &&
                        winIni.Write(test::WithInstallDir(test::InstallIni(), folder)),
                    "named pipe: fixtures can't be made")) {
    return;
  }
  const char* answer = library.Query("TQGetPanoCompanyName");
  report.CheckText(answer == nullptr ? "(null)" : answer, kNoEntry, "a named pipe as the target");
  CloseHandle(pipe);
}

// The loader stops at the first file of the name along its search, even
// when that is no image; the version functions alone would go on and read
// a program of the same name in the current folder.
void CheckRelativeNameStopsAtFirstFile(const LibraryExports& library, WinIni& winIni,
                                       TestReport& report) {
  char host[MAX_PATH] = {};
  // The call returns the length it wrote, which sizes the string; cutting at the last backslash
  // then leaves the host's folder.
  std::string hostFolder(host, GetModuleFileNameA(nullptr, host, MAX_PATH));
  hostFolder.resize(hostFolder.find_last_of('\\'));
  const std::string besideHost = hostFolder + "\\FAILURE";
  const std::string current = std::string(kRoot) + "\\current";
  const bool ready = WriteFileBytes(besideHost + "\\Pano.exe", Bytes{'t', 'e', 'x', 't'}) &&
                     WriteFileBytes(current + "\\FAILURE\\Pano.exe", VersionPe("current folder")) &&
                     winIni.Write("[Quorvel Install]\r\n");
  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, previous);
  if (report.Check(ready && SetCurrentDirectoryA(current.c_str()) != FALSE,
                   "relative name: fixtures can't be written")) {
    const char* answer = library.Query("TQGetPanoCompanyName");
    report.CheckText(answer == nullptr ? "(null)" : answer, kNoEntry,
                     "FAILURE\\Pano.exe: text beside the host, a program in the current folder");
  }
  // Restored even when the fixtures failed, and before the caller clears kRoot, which can't be
  // removed while the current folder is inside it.
  SetCurrentDirectoryA(previous);
  // This folder lies outside kRoot, so the caller's cleanup would miss it, and a later relative
  // lookup would still find the text file.
  RemoveTree(besideHost);
}

}  // namespace

void RunTargetFileChecks(const LibraryExports& library, TestReport& report) {
  WinIni winIni;
  RemoveTree(kRoot);
  RunFullPathCases(library, winIni, report);
  CheckFileOpenForWriting(library, winIni, report);
  CheckNamedPipe(library, winIni, report);
  CheckRelativeNameStopsAtFirstFile(library, winIni, report);
  RemoveTree(kRoot);
}

}  // namespace gpvi::wintest
