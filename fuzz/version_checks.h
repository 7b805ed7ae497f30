// SPDX-License-Identifier: MIT
// What every answer of the version functions must satisfy, whatever the
// file holds: a size with a bound, a block filled within its length, and
// every pointer VerQueryValueA hands out lying inside the caller's block
// with its text terminated there.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/checked_cursor.h"
#include "platform/version/query_block.h"
#include "platform/win32_functions.h"
#include "reader/file_version_reader.h"
#include "require.h"

namespace gpvi::fuzz {

// A block is at most 64 KiB of raw data plus room for its texts in UTF-8;
// anything near this means the size was taken from a claim, not the data.
inline constexpr DWORD kLargestPlausibleSize = 1U << 20U;
// A resource's wLength is 16 bits.
inline constexpr std::size_t kLargestRawBlock = 0xFFFF;

class LoadedBlock {
 public:
  // Reads the file's block as the library does: the size, then the data
  // into a buffer of exactly that size (so ASan sees any write past it).
  static std::unique_ptr<LoadedBlock> Load(const std::string& path) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0) return nullptr;
    Require(size <= kLargestPlausibleSize, "size bounded by the data");
    // A buffer shorter than the size must be refused or filled within it.
    {
      const DWORD shortLength = size / 2;
      const auto shortBlock = std::make_unique<std::uint8_t[]>(shortLength + 1);
      shortBlock[shortLength] = 0xA5;
      (void)GetFileVersionInfoA(path.c_str(), 0, shortLength, shortBlock.get());
      Require(shortBlock[shortLength] == 0xA5, "short buffer written past its length");
    }
    auto block = std::unique_ptr<LoadedBlock>(new LoadedBlock(size));
    if (GetFileVersionInfoA(path.c_str(), 0, size, block->data_.get()) == FALSE) return nullptr;
    return block;
  }

  // Lays raw block bytes out as GetFileVersionInfoA does, in a buffer
  // `shortfall` bytes smaller than the size it would ask for (the layout
  // must then cut the block to fit).
  static std::unique_ptr<LoadedBlock> FromRaw(ByteView raw, std::uint64_t shortfall) {
    if (raw.size() > kLargestRawBlock) return nullptr;
    const std::uint64_t full = version::QueryBlockBytes(static_cast<std::uint32_t>(raw.size()));
    if (shortfall >= full) return nullptr;
    auto block = std::unique_ptr<LoadedBlock>(new LoadedBlock(static_cast<DWORD>(full - shortfall)));
    if (!version::BuildQueryBlock(raw, {block->data_.get(), block->size_})) return nullptr;
    return block;
  }

  // What a query's answer is: binary data whose length must fit, a text
  // that must end inside the block, or (for paths the fuzzer makes up) one
  // of the two.
  enum class Answer { Binary, Text, Either };

  // Queries `path`; when found, checks that the answer lies in the block.
  bool Query(const char* path, Answer kind, const std::uint8_t** value = nullptr,
             UINT* length = nullptr) const {
    LPVOID found = nullptr;
    UINT foundLength = 0;
    if (VerQueryValueA(data_.get(), path, &found, &foundLength) == FALSE) return false;
    const auto* begin = data_.get();
    const auto* end = begin + size_;
    const auto* at = static_cast<const std::uint8_t*>(found);
    Require(at != nullptr && at >= begin && at <= end, "answer inside the block");
    const auto room = static_cast<std::size_t>(end - at);
    const bool fits = foundLength <= room;
    const bool terminated = room > 0 && std::memchr(at, 0, room) != nullptr;
    switch (kind) {
      case Answer::Binary: Require(fits, "value ends inside the block"); break;
      case Answer::Text: Require(terminated, "text terminated inside the block"); break;
      case Answer::Either: Require(fits || terminated, "answer ends inside the block"); break;
    }
    if (value != nullptr) *value = at;
    if (length != nullptr) *length = foundLength;
    return true;
  }

  // The queries the library makes: the root, the translations, and string
  // fields of the first translation's table (or the library's default one).
  void QueryAsTheLibraryDoes() const {
    const std::uint8_t* value = nullptr;
    UINT length = 0;
    (void)Query("\\", Answer::Binary);
    unsigned language = FileVersionReader::kDefaultLanguage;
    unsigned codePage = FileVersionReader::kDefaultCodePage;
    if (Query("\\VarFileInfo\\Translation", Answer::Binary, &value, &length) && length >= 4) {
      const ByteView entry(value, length);
      language = *entry.U16(0);
      codePage = *entry.U16(2);
    }
    static constexpr std::string_view kKeys[] = {"FileVersion", "ProductName",
                                                 "OriginalFilename", "CompanyName", ""};
    for (const std::string_view key : kKeys) {
      char path[64];
      std::snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%.*s", language, codePage,
                    static_cast<int>(key.size()), key.data());
      (void)Query(path, key.empty() ? Answer::Either : Answer::Text);
    }
  }

  [[nodiscard]] DWORD size() const { return size_; }

 private:
  explicit LoadedBlock(DWORD size)
      : data_(std::make_unique<std::uint8_t[]>(size)), size_(size) {}

  std::unique_ptr<std::uint8_t[]> data_;
  DWORD size_;
};

}  // namespace gpvi::fuzz
