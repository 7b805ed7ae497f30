// SPDX-License-Identifier: MIT
// Asks Windows' own functions how letter case is ignored beyond ASCII, so
// that the Linux name mapper and profile reader can be compared with them.
// Built with MinGW-w64, run under Wine (case-oracle.sh drives it):
//
//   case_oracle.exe tables
//     one line per BMP code point: "cp RtlUpcaseUnicodeChar CharUpperW
//     LCMapStringW(invariant, upper) towupper RtlDowncaseUnicodeChar", in hex
//   case_oracle.exe open LIST
//     LIST holds lines "PATH" of UTF-16 code units in hex, each a Windows
//     name; per line the probe opens the name with CreateFileW and prints
//     "found <the file's first line>" or "missing <last error>"
//   case_oracle.exe list DIR
//     the names FindFirstFileW gives in DIR, in UTF-16 hex, one a line, each
//     followed by the first line of the file it names ("-" when it does not
//     open by that name)
//   case_oracle.exe profile INI SECTION KEY
//     INI's bytes written over C:\windows\win.ini, then GetProfileStringA of
//     SECTION and KEY (hex of their 8-bit bytes), default "FAILURE": the
//     answer's bytes in hex
#include <windows.h>

#include <cstdio>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::wstring FromHex(const std::string& hex) {
  std::wstring text;
  for (std::size_t at = 0; at + 4 <= hex.size(); at += 4) {
    text += static_cast<wchar_t>(std::stoul(hex.substr(at, 4), nullptr, 16));
  }
  return text;
}

std::string BytesFromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t at = 0; at + 2 <= hex.size(); at += 2) {
    bytes += static_cast<char>(std::stoul(hex.substr(at, 2), nullptr, 16));
  }
  return bytes;
}

std::string Hex(const std::wstring& text) {
  std::string hex;
  char unit[8];
  for (const wchar_t c : text) {
    std::snprintf(unit, sizeof unit, "%04x", static_cast<unsigned>(c));
    hex += unit;
  }
  return hex;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first line of the file a name opens, or nothing with the last error.
bool FirstLine(const std::wstring& name, std::string& line, DWORD& error) {
  HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    return false;
  }
  char bytes[256];
  DWORD read = 0;
  const BOOL ok = ReadFile(file, bytes, sizeof bytes, &read, nullptr);
  CloseHandle(file);
  line.assign(bytes, ok ? read : 0);
  line = line.substr(0, line.find('\n'));
  return true;
}

int Tables() {
  using Upcase = WCHAR(WINAPI*)(WCHAR);
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  const auto upcase = reinterpret_cast<Upcase>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlUpcaseUnicodeChar")));
  const auto downcase = reinterpret_cast<Upcase>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlDowncaseUnicodeChar")));
  if (upcase == nullptr || downcase == nullptr) return 1;
  for (unsigned cp = 0; cp <= 0xFFFF; ++cp) {
    const auto c = static_cast<WCHAR>(cp);
    // CharUpperW takes a single character in the low word of its argument.
    const auto charUpper = static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(
                               CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(c))))) &
                           0xFFFFU;
    WCHAR mapped[4] = {};
    const int length =
        LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, &c, 1, mapped, 4);
    std::printf("%04x %04x %04x %04x %04x %04x\n", cp, upcase(c), charUpper,
                length == 1 ? mapped[0] : 0xFFFFU, static_cast<unsigned>(towupper(c)),
                downcase(c));
  }
  return 0;
}

int Open(const std::string& list) {
  std::ifstream in(list);
  std::string hex;
  while (std::getline(in, hex)) {
    if (!hex.empty() && hex.back() == '\r') hex.pop_back();
    std::string line;
    DWORD error = 0;
    if (FirstLine(FromHex(hex), line, error)) {
      std::printf("found %s\n", line.c_str());
    } else {
      std::printf("missing %lu\n", error);
    }
  }
  return 0;
}

int List(const std::string& directory) {
  const std::wstring dir = FromHex(directory);
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((dir + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 1;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    std::string line;
    DWORD error = 0;
    if (!FirstLine(dir + L"\\" + name, line, error)) line = "-";
    std::printf("%s %s\n", Hex(name).c_str(), line.c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return 0;
}

int Profile(const std::string& iniFile, const std::string& section, const std::string& key) {
  char windows[MAX_PATH];
  if (GetWindowsDirectoryA(windows, MAX_PATH) == 0) return 1;
  const std::string bytes = ReadFileBytes(iniFile);
  HANDLE file = CreateFileA((std::string(windows) + "\\win.ini").c_str(), GENERIC_WRITE, 0,
                            nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  // Drops the profile the process keeps open, so the next read sees the file.
  WriteProfileStringA(nullptr, nullptr, nullptr);
  char answer[300];
  GetProfileStringA(BytesFromHex(section).c_str(), BytesFromHex(key).c_str(), "FAILURE", answer,
                    sizeof answer);
  for (const char* c = answer; *c != '\0'; ++c) std::printf("%02x", static_cast<unsigned char>(*c));
  std::printf("\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  const std::string mode = argc >= 2 ? argv[1] : "";
  if (mode == "tables" && argc == 2) return Tables();
  if (mode == "open" && argc == 3) return Open(argv[2]);
  if (mode == "list" && argc == 3) return List(argv[2]);
  if (mode == "profile" && argc == 5) return Profile(argv[2], argv[3], argv[4]);
  std::fprintf(stderr, "usage: case_oracle tables | open LIST | list DIR | profile INI S K\n");
  return 2;
}
