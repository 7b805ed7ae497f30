// The profile read over arbitrary Win.ini bytes, names and capacities.
//
// Input: one byte, the capacity; then the section, the key and the default,
// each ended by a NUL byte; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "memory_file.h"
#include "platform/profile/profile_reader.h"
#include "platform/win32_functions.h"
#include "require.h"

namespace {

const gpvi::fuzz::MemoryFile& WinIni() {
  static const gpvi::fuzz::MemoryFile file("win.ini");
  return file;
}

// The next NUL-ended text of the input, or nothing when it has no NUL left.
const char* TakeText(const std::uint8_t*& data, std::size_t& size) {
  const void* nul = std::memchr(data, 0, size);
  if (nul == nullptr) return nullptr;
  const char* text = reinterpret_cast<const char*>(data);  // NOLINT
  const auto used = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - data) + 1;
  data += used;
  size -= used;
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("WININI", WinIni().path().c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using gpvi::fuzz::Require;
  if (size < 1) return 0;
  const DWORD capacity = data[0];
  ++data;
  --size;
  const char* section = TakeText(data, size);
  const char* key = section != nullptr ? TakeText(data, size) : nullptr;
  const char* fallback = key != nullptr ? TakeText(data, size) : nullptr;
  if (fallback == nullptr) return 0;
  WinIni().Replace(data, size);

  // Exactly `capacity` bytes, so that ASan sees a write past them; one
  // guarded byte stands in for the empty buffer.
  const std::size_t allocated = capacity == 0 ? 1 : capacity;
  const auto out = std::make_unique<char[]>(allocated);
  std::memset(out.get(), 0x5A, allocated);
  const DWORD count = GetProfileStringA(section, key, fallback, out.get(), capacity);
  if (capacity == 0) {
    Require(count == 0 && out[0] == 0x5A, "nothing written to an empty buffer");
    return 0;
  }
  Require(count < capacity, "count below the capacity");
  Require(out[count] == '\0', "text terminated at the count");
  Require(std::strlen(out.get()) == count, "count is the text's length");

  // The text fed in small pieces, as a file arrives, reads the same as the
  // whole text at once, and the file read finds what the memory read finds.
  const gpvi::ByteView ini(data, size);
  const auto whole = std::make_unique<char[]>(capacity);
  const auto pieces = std::make_unique<char[]>(capacity);
  const auto fromWhole = gpvi::profile::ReadValue(ini, section, key, {whole.get(), capacity});
  const auto fromPieces =
      gpvi::profile::ReadValue(ini, section, key, {pieces.get(), capacity}, 1 + capacity % 13);
  Require(fromWhole == fromPieces, "pieces find what the whole text finds");
  if (fromWhole) {
    Require(std::memcmp(whole.get(), pieces.get(), *fromWhole + 1) == 0, "pieces read the same");
    Require(*fromWhole == count && std::memcmp(whole.get(), out.get(), count) == 0,
            "the file read agrees with the memory read");
  }
  return 0;
}
