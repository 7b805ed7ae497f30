// SPDX-License-Identifier: MIT
// Helpers for the version stand-ins' tests: fixture files in a private
// directory, and the size + data + query sequence a caller runs.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32.h"
#include "support/pe_writer.h"

namespace gpvi::test {

class VersionFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("gpvi-version-" + std::to_string(::getpid())) / name;
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path Write(const std::string& name, const Bytes& bytes) {
    const auto path = dir_ / name;
    WriteBytes(path, bytes);
    return path;
  }
  [[nodiscard]] const std::filesystem::path& Dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

// The block as a caller gets it: the size call, then the data call.
inline std::optional<std::vector<std::uint8_t>> LoadBlock(const std::filesystem::path& path) {
  DWORD handle = 0xDEADBEEF;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  EXPECT_EQ(handle, 0U);
  if (size == 0) return std::nullopt;
  std::vector<std::uint8_t> block(size, 0xCD);
  if (GetFileVersionInfoA(path.c_str(), 0, size, block.data()) == FALSE) return std::nullopt;
  return block;
}

// The size call made on a thread of its own: what it hands over stays
// there, so a data call here reads the file as it is then.
inline DWORD SizeOnAnotherThread(const std::filesystem::path& path) {
  DWORD size = 0;
  std::thread([&] { size = GetFileVersionInfoSizeA(path.c_str(), nullptr); }).join();
  return size;
}

struct Value {
  const std::uint8_t* pointer = nullptr;
  UINT length = 0;
};

inline std::optional<Value> Query(std::vector<std::uint8_t>& block, const char* path) {
  LPVOID pointer = nullptr;
  UINT length = 0xFFFFFFFF;
  if (VerQueryValueA(block.data(), path, &pointer, &length) == FALSE) return std::nullopt;
  return Value{static_cast<const std::uint8_t*>(pointer), length};
}

// A text answer, checked to lie and end inside the block.
inline std::optional<std::string> QueryText(std::vector<std::uint8_t>& block, const char* path) {
  const auto value = Query(block, path);
  if (!value) return std::nullopt;
  const std::uint8_t* begin = block.data();
  const std::uint8_t* end = begin + block.size();
  EXPECT_TRUE(value->pointer >= begin && value->pointer < end) << path;
  if (value->pointer < begin || value->pointer >= end) return std::nullopt;
  const void* nul = std::memchr(value->pointer, 0, static_cast<std::size_t>(end - value->pointer));
  EXPECT_NE(nul, nullptr) << path << ": text not terminated inside the block";
  if (nul == nullptr) return std::nullopt;
  EXPECT_LE(value->pointer + value->length, end) << path << ": length reaches past the block";
  return std::string(reinterpret_cast<const char*>(value->pointer));
}

inline VS_FIXEDFILEINFO QueryFixed(std::vector<std::uint8_t>& block) {
  VS_FIXEDFILEINFO fixed{};
  const auto value = Query(block, "\\");
  EXPECT_TRUE(value.has_value());
  if (value) {
    EXPECT_EQ(value->length, sizeof fixed);
    std::memcpy(&fixed, value->pointer, sizeof fixed);
  }
  return fixed;
}

// Names table cases after their `name` field.
struct CaseName {
  template <typename Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& param) const {
    return param.param.name;
  }
};

inline VersionString Str(std::string key, std::string value) {
  VersionString s;
  s.key = std::move(key);
  s.value = std::move(value);
  return s;
}

}  // namespace gpvi::test
