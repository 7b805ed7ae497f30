// SPDX-License-Identifier: MIT
#include "fixture_files.h"

#include <windows.h>

#include <algorithm>

#include "windows_text.h"

namespace gpvi::wintest {
namespace {

// Puts test files in place through Win32 calls and builds small byte images to fill them. Paths
// are widened for the W functions, except Win.ini's, which stays in the ANSI form the system
// returned. Both file writers go through WriteWhole and report success only when closing the
// handle succeeds too. A WinIni object carries its write time from one write to the next, so its
// stamps keep rising.
constexpr std::uint64_t kMinute = 60ULL * 10'000'000ULL;  // in 100 ns units

std::uint64_t ToNumber(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32U) | time.dwLowDateTime;
}

FILETIME ToFileTime(std::uint64_t number) {
  return FILETIME{static_cast<DWORD>(number & 0xFFFFFFFFU), static_cast<DWORD>(number >> 32U)};
}

// "C:\gpvi\a.exe" gives "C:\gpvi", and that gives "C:"; without a backslash the result is empty,
// which MakeFolders takes as nothing to create.
std::string ParentOf(const std::string& path) {
  const auto slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool WriteWhole(HANDLE file, const char* data, std::size_t size) {
  while (size > 0) {
    const DWORD chunk = size > 0x100000 ? 0x100000 : static_cast<DWORD>(size);
    DWORD written = 0;
    // A successful call that wrote nothing counts as failure, or the loop would never end.
    if (WriteFile(file, data, chunk, &written, nullptr) == FALSE || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

}  // namespace

bool MakeFolders(const std::string& folder) {
  if (folder.empty() || folder.back() == ':') return true;
  const std::wstring wide = Wide(folder);
  if (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  if (!MakeFolders(ParentOf(folder))) return false;
  // Another process may create the folder after the check above, so finding it there is success.
  return CreateDirectoryW(wide.c_str(), nullptr) != FALSE ||
         GetLastError() == ERROR_ALREADY_EXISTS;
}

bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  if (!MakeFolders(ParentOf(path))) return false;
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool ok = WriteWhole(file, reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // CloseHandle stands first so that a failed write still closes the handle.
  return CloseHandle(file) != FALSE && ok;
}

void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(Wide(folder + "\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      // Following these two would recurse into the same folder or its parent.
      if (name == L"." || name == L"..") continue;
      const std::wstring child = Wide(folder) + L"\\" + name;
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        RemoveTree(Utf8(child));
      } else {
        // DeleteFileW refuses a read-only file, so its attributes are cleared first.
        SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(search, &entry) != FALSE);
    FindClose(search);
  }
  // Removes only an empty folder, so it comes after the children and after the search handle is
  // closed.
  RemoveDirectoryW(Wide(folder).c_str());
}

bool FileExists(const std::string& path) {
  return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

WinIni::WinIni() {
  char folder[MAX_PATH] = {};
  const UINT length = GetWindowsDirectoryA(folder, MAX_PATH);
  path_ = std::string(folder, length) + "\\win.ini";
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  nextWriteTime_ = ToNumber(now);
}

bool WinIni::Write(const std::string& bytes) {
  HANDLE file = CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = WriteWhole(file, bytes.data(), bytes.size());
  nextWriteTime_ += kMinute;
  const FILETIME written = ToFileTime(nextWriteTime_);
  // Set after the data, since writing moves the time itself.
  ok = SetFileTime(file, nullptr, nullptr, &written) != FALSE && ok;
  return CloseHandle(file) != FALSE && ok;
}

test::Bytes VersionPe(const std::string& company) {
  return test::BuildPeWithVersion(test::TypicalVersion({{"CompanyName", company}}));
}

test::Bytes Szdd(const test::Bytes& plain) {
  test::Bytes out = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33, 'A', 0};
  // The plain size in four bytes, lowest first: 0x1234 becomes 34 12 00 00.
  for (unsigned shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<std::uint8_t>(plain.size() >> shift));
  }
  for (std::size_t i = 0; i < plain.size(); i += 8) {
    out.push_back(0xFF);
    // The last group may be short: 10 bytes become FF and eight bytes, then FF and two.
    const std::size_t end = std::min(plain.size(), i + 8);
    out.insert(out.end(), plain.begin() + static_cast<std::ptrdiff_t>(i),
               plain.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return out;
}

test::Bytes NeStub() {
  test::Bytes bytes(0x80, 0);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  // The field at 0x3C gives the offset of the second header, here 0x40.
  bytes[0x3C] = 0x40;
  bytes[0x40] = 'N';
  bytes[0x41] = 'E';
  return bytes;
}

}  // namespace gpvi::wintest
