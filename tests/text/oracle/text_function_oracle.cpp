// SPDX-License-Identifier: MIT
// Asks Windows' own lstrcpyA, lstrcatA and lstrcmpiA, and the DLL's
// PasteFunc over them, what they do with a null text, so that the Linux
// stand-ins can be compared with them. Built with MinGW-w64, run under Wine
// by compare-text-functions.sh:
//   text_function_oracle.exe DLL
// Prints one line per call: "call -> result, last error, the buffer".
// The last error is set to 0xDEADBEEF before each call, so that a call that
// leaves it alone shows as such.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr DWORD kUntouched = 0xDEADBEEF;

// Room for the longest call text.
char buffer[32];

void Fill() {
  std::memset(buffer, 'Z', sizeof buffer - 1);
  buffer[sizeof buffer - 1] = '\0';
}

std::string Result(const void* result) {
  if (result == nullptr) return "NULL";
  if (result == buffer) return "the buffer";
  return "another address";
}

void Print(const char* call, const std::string& result) {
  const DWORD error = GetLastError();
  std::printf("%-36s -> %-11s last error %s, buffer \"%s\"\n", call, result.c_str(),
              error == kUntouched ? "untouched" : std::to_string(error).c_str(), buffer);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: text_function_oracle DLL\n");
    return 2;
  }
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  const auto call = [](const char* label, auto&& f) {
    Fill();
    SetLastError(kUntouched);
    const std::string result = f();
    Print(label, result);
  };
  // Through pointers, so that the compiler does not judge the null arguments.
  auto* volatile copy = &lstrcpyA;
  auto* volatile append = &lstrcatA;
  auto* volatile compare = &lstrcmpiA;
  call("lstrcpyA(NULL, \"abc\")", [&] { return Result(copy(nullptr, "abc")); });
  call("lstrcpyA(buffer, NULL)", [&] { return Result(copy(buffer, nullptr)); });
  call("lstrcpyA(NULL, NULL)", [&] { return Result(copy(nullptr, nullptr)); });
  call("lstrcatA(NULL, \"();\")", [&] { return Result(append(nullptr, "();")); });
  call("lstrcatA(buffer, NULL)", [&] { return Result(append(buffer, nullptr)); });
  call("lstrcmpiA(NULL, \"a\")", [&] { return std::to_string(compare(nullptr, "a")); });
  call("lstrcmpiA(\"a\", NULL)", [&] { return std::to_string(compare("a", nullptr)); });
  call("lstrcmpiA(NULL, NULL)", [&] { return std::to_string(compare(nullptr, nullptr)); });

  HMODULE library = LoadLibraryA(argv[1]);
  if (library == nullptr) {
    std::fprintf(stderr, "text_function_oracle: cannot load %s\n", argv[1]);
    return 1;
  }
  using Paste = int(WINAPI*)(const char*, char*);
  const auto paste =
      reinterpret_cast<Paste>(reinterpret_cast<void*>(GetProcAddress(library, "PasteFunc")));
  if (paste == nullptr) return 1;
  call("PasteFunc(\"TQGetPanoComments\", NULL)",
       [&] { return std::to_string(paste("TQGetPanoComments", nullptr)); });
  call("PasteFunc(\"Nothing\", NULL)", [&] { return std::to_string(paste("Nothing", nullptr)); });
  call("PasteFunc(NULL, buffer)", [&] { return std::to_string(paste(nullptr, buffer)); });
  call("PasteFunc(NULL, NULL)", [&] { return std::to_string(paste(nullptr, nullptr)); });
  call("PasteFunc(\"TQGetPanoComments\", buffer)",
       [&] { return std::to_string(paste("TQGetPanoComments", buffer)); });
  return 0;
}
