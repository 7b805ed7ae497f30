// SPDX-License-Identifier: MIT
// Asks Windows' own functions which file an install directory names, so that
// our Linux stand-ins can be compared with them. Built with MinGW-w64, run
// under Wine: path_oracle.exe DIR, where DIR holds per case N.ini (the bytes
// of Win.ini), N.cwd (one line: the folder to make current, or empty) and,
// when the case names a whole file rather than an install directory, N.name.
//
// Per case the probe writes N.ini over C:\windows\win.ini, reads
// "InstallDirectory" with GetProfileStringA as the library does (default
// "FAILURE", capacity 131), appends "\Pano.exe" and asks LoadLibraryExA (as
// data) and the version functions for that path. Prints, per case:
// "N <hex of the path> <LoadLibraryExA 0/1> <the file's Comments or ->".
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WriteWinIni(const std::string& bytes) {
  char windows[MAX_PATH];
  if (GetWindowsDirectoryA(windows, MAX_PATH) == 0) return false;
  const std::string path = std::string(windows) + "\\win.ini";
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  // Drops the profile the process keeps open, so the next read sees the file.
  WriteProfileStringA(nullptr, nullptr, nullptr);
  return ok && written == bytes.size();
}

// The Comments string of the first translation, the name each fixture file
// carries; "-" when the version functions find no file or no such string.
std::string Comments(const char* path) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(path, &handle);
  if (size == 0) return "-";
  std::vector<char> block(size);
  if (!GetFileVersionInfoA(path, 0, size, block.data())) return "-";
  WORD* translation = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translation), &length) ||
      length < 4) {
    return "-";
  }
  char key[64];
  std::snprintf(key, sizeof key, "\\StringFileInfo\\%04x%04x\\Comments", translation[0],
                translation[1]);
  char* text = nullptr;
  if (!VerQueryValueA(block.data(), key, reinterpret_cast<void**>(&text), &length) ||
      length == 0) {
    return "-";
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: path_oracle DIR\n");
    return 2;
  }
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  const std::string dir = argv[1];
  for (int index = 0;; ++index) {
    const std::string base = dir + "\\" + std::to_string(index);
    std::ifstream cwdFile(base + ".cwd");
    if (!cwdFile) break;
    std::string cwd;
    std::getline(cwdFile, cwd);
    if (!WriteWinIni(ReadFile(base + ".ini"))) {
      std::fprintf(stderr, "%d: cannot write win.ini\n", index);
      return 2;
    }
    if (!cwd.empty() && !SetCurrentDirectoryA(cwd.c_str())) {
      std::fprintf(stderr, "%d: cannot enter %s\n", index, cwd.c_str());
      return 2;
    }
    char path[MAX_PATH * 2] = {};
    GetProfileStringA("Quorvel Install", "InstallDirectory", "FAILURE", path, 131);
    lstrcatA(path, "\\Pano.exe");
    // A row that names a whole file, for the edges of the last component.
    if (std::ifstream(base + ".name")) {
      const std::string name = ReadFile(base + ".name");
      lstrcpynA(path, name.c_str(), sizeof path);
    }
    HMODULE module = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module != nullptr) FreeLibrary(module);
    std::printf("%d ", index);
    for (const char* p = path; *p != 0; ++p) std::printf("%02x", static_cast<unsigned char>(*p));
    std::printf(" %d %s\n", module != nullptr ? 1 : 0, Comments(path).c_str());
  }
  return 0;
}
