// SPDX-License-Identifier: MIT
#include "windows_text.h"

#include <windows.h>

namespace gpvi::wintest {

std::wstring Wide(const std::string& utf8) {
  // MultiByteToWideChar treats a length of 0 as an error, so empty text returns before the call.
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  // With no buffer the call only measures. Because the size is passed explicitly, no terminator is
  // counted: the two bytes C3 A9 give length 1.
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  // For CP_UTF8 the last two arguments, default character and its flag, must be null.
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr,
                                         nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::string Ansi(const std::string& utf8) {
  // Windows converts between code pages only by way of UTF-16, hence the step through Wide.
  const std::wstring wide = Wide(utf8);
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, "?", nullptr);
  std::string ansi(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), size, ansi.data(), length, "?", nullptr);
  return ansi;
}

std::string WindowsPath(const std::string& path) {
  // /tmp/a.dll becomes Z:\tmp\a.dll and C:/a.dll becomes C:\a.dll; a relative path stays relative.
  std::string out = path.starts_with('/') ? "Z:" + path : path;
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

}  // namespace gpvi::wintest
