// SPDX-License-Identifier: MIT
// What Windows' own profile functions read from the install section of the
// Win.ini of the Windows directory, as characters: each key asked with
// GetProfileStringW and printed as the hex of its UTF-8 form, one line a key
// ("KEY HEX", "-" for the empty text, "missing" for no value). The Linux
// library's answers in UTF-8 must be these. Built with MinGW-w64, run under
// Wine:
//   win_ini_probe.exe
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

int main() {
  for (const wchar_t* key : {L"InstallDirectory", L"PNInfoString"}) {
    // A default no installer writes tells a missing value from an empty one.
    std::vector<wchar_t> value(4096, L'\0');
    const DWORD count = GetProfileStringW(L"Quorvel Install", key, L"\x1\x2missing", value.data(),
                                          static_cast<DWORD>(value.size()));
    std::printf("%ls ", key);
    if (std::wstring(value.data(), count) == L"\x1\x2missing") {
      std::printf("missing\n");
      continue;
    }
    std::string utf8(count * 4 + 1, '\0');
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, value.data(), static_cast<int>(count), utf8.data(),
                            static_cast<int>(utf8.size()), nullptr, nullptr);
    if (bytes == 0) std::printf("-");
    for (int i = 0; i < bytes; ++i) std::printf("%02x", static_cast<unsigned char>(utf8[i]));
    std::printf("\n");
  }
  return 0;
}
