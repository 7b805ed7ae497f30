// SPDX-License-Identifier: MIT
// The profile read over arbitrary Win.ini bytes, names, capacities and code
// pages: the buffer's rules hold, and the same text behind a byte-order mark
// or across the edge of the read buffer reads the same.
//
// Input: one byte, the user's locale (user_locale.h); one byte, the
// capacity; then the section, the key and the default, each ended by a NUL
// byte; the rest is the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "memory_file.h"
#include "platform/profile/profile_reader.h"
#include "platform/text/bounded_text.h"
#include "platform/text/utf8_encoding.h"
#include "platform/win32_functions.h"
#include "require.h"
#include "user_locale.h"

namespace {

const gpvi::fuzz::MemoryFile& WinIni() {
  static const gpvi::fuzz::MemoryFile file("win.ini");
  return file;
}

// The next NUL-ended text of the input, or nothing when it has no NUL left.
const char* TakeText(const std::uint8_t*& data, std::size_t& size) {
  const void* nul = std::memchr(data, 0, size);
  if (nul == nullptr) return nullptr;
  const char* text = reinterpret_cast<const char*>(data);
  const auto used = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - data) + 1;
  data += used;
  size -= used;
  return text;
}

// GetProfileStringA over `ini` as the Win.ini file, in exactly the room
// `capacity` bytes of the code page take here, so that ASan sees a write
// past it (one guarded byte stands in for the empty buffer), with the
// buffer's rules checked; the text read.
std::string Ask(const std::vector<std::uint8_t>& ini, const char* section, const char* key,
                const char* fallback, DWORD capacity) {
  using gpvi::fuzz::Require;
  WinIni().Replace(ini.data(), ini.size());
  const std::size_t room = gpvi::AnsiRoom(capacity);
  const std::size_t allocated = capacity == 0 ? 1 : room;
  const auto out = std::make_unique<char[]>(allocated);
  std::memset(out.get(), 0x5A, allocated);
  const DWORD count = GetProfileStringA(section, key, fallback, out.get(), capacity);
  if (capacity == 0) {
    Require(count == 0 && out[0] == 0x5A, "nothing written to an empty buffer");
    return {};
  }
  Require(count < room, "count below the room");
  Require(out[count] == '\0', "text terminated at the count");
  Require(std::strlen(out.get()) == count, "count is the text's length");
  for (std::size_t at = count + 1; at < room; ++at) {
    Require(out[at] == 0x5A, "nothing written past the terminator");
  }
  const std::string text(out.get(), count);
  // A marked file's text counts what each character takes in the code
  // page; a value of an unmarked one counts its own bytes, which a broken
  // double-byte sequence can decode to a wider character.
  const auto starts = [&ini](std::initializer_list<std::uint8_t> mark) {
    return ini.size() >= mark.size() && std::equal(mark.begin(), mark.end(), ini.begin());
  };
  const bool marked = starts({0xEF, 0xBB, 0xBF}) || starts({0xFF, 0xFE}) || starts({0xFE, 0xFF});
  if (marked) Require(gpvi::AnsiLength(text) < capacity, "the code page's form fits the capacity");
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("WININI", WinIni().path().c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  gpvi::fuzz::UseLocale(data[0]);
  const DWORD capacity = data[1];
  data += 2;
  size -= 2;
  const char* section = TakeText(data, size);
  const char* key = section != nullptr ? TakeText(data, size) : nullptr;
  const char* fallback = key != nullptr ? TakeText(data, size) : nullptr;
  if (fallback == nullptr) return 0;
  const std::vector<std::uint8_t> ini(data, data + size);
  const std::string plain = Ask(ini, section, key, fallback, capacity);
  using gpvi::fuzz::Require;
  // Whatever the file holds and whatever the code page, a value comes back
  // in UTF-8 (and an ASCII default is UTF-8 too).
  const std::string_view fallbackText(fallback);
  if (std::all_of(fallbackText.begin(), fallbackText.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    Require(gpvi::IsWellFormedUtf8(plain), "the answer is well-formed UTF-8");
  }

  // A text of ASCII alone reads the same behind a UTF-8 mark and as UTF-16
  // behind its mark: those go through the decoder, and their lines are as
  // long once decoded.
  if (!std::all_of(ini.begin(), ini.end(), [](std::uint8_t c) { return c < 0x80; })) return 0;
  std::vector<std::uint8_t> utf8{0xEF, 0xBB, 0xBF};
  std::vector<std::uint8_t> utf16{0xFE, 0xFF};
  for (const std::uint8_t c : ini) {
    utf8.push_back(c);
    utf16.push_back(0);
    utf16.push_back(c);
  }
  Require(Ask(utf8, section, key, fallback, capacity) == plain,
          "ASCII behind a UTF-8 mark reads as the plain text");
  Require(Ask(utf16, section, key, fallback, capacity) == plain,
          "ASCII as UTF-16 reads as the plain text");

  // So does the text after a line of filler that puts the edge of the
  // first read somewhere inside it. The filler is a key of the nameless
  // section that no one asks for: no key of an input is that long.
  const std::size_t edge = (capacity * 131U) % (ini.size() + 1);
  std::vector<std::uint8_t> padded(gpvi::profile::kLineLimit + 4 - edge - 1, 'x');
  padded.push_back('\n');
  padded.insert(padded.end(), ini.begin(), ini.end());
  Require(Ask(padded, section, key, fallback, capacity) == plain,
          "a line of filler before the text changes nothing");
  return 0;
}
