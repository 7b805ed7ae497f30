// SPDX-License-Identifier: MIT
// Win.ini files that are huge, hold NUL bytes or are not files at all: one
// table, asked for the install directory both of GetProfileStringA itself
// (tests/profile) and of the library as a host loads it (tests/hostile).
// POSIX only, so header only: tests/support/*.cpp is built for the Windows
// host too.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/pe_writer.h"

namespace gpvi::test {

// Win.ini text as a file (and its folder), through the tests' one writer.
inline void WriteText(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  WriteBytes(path, Bytes(text.begin(), text.end()));
}

struct HostileWinIni {
  const char* name;
  // Makes what the Win.ini path names: a file, or something that is none.
  std::function<void(const std::filesystem::path&)> make;
  // The install directory read, or nothing: the default text.
  std::optional<std::string> value;
};

inline const std::vector<HostileWinIni>& HostileWinIniCases() {
  namespace fs = std::filesystem;
  using namespace std::string_literals;
  using Make = std::function<void(const fs::path&)>;
  const auto text = [](std::string bytes) -> Make {
    return [bytes = std::move(bytes)](const fs::path& path) { WriteText(path, bytes); };
  };
  static const std::string mega(std::size_t{1} << 20U, 'x');
  static const std::string blanks(std::size_t{1} << 20U, ' ');
  static const std::string section = "[Quorvel Install]\nInstallDirectory=C:\\Quorvel\n";
  static const std::string directory = "C:\\Quorvel";
  // 100 MB of other sections and keys before the one asked for.
  const Make hundredMegabytes = [](const fs::path& path) {
    std::string block;
    for (int line = 0; line < 1000; ++line) {
      block += "[Filler" + std::to_string(line) + "]\nKey=some value of a typical length\n";
      block += "InstallDirectory=C:\\Program Files\\Another Product\\Folder\n";
    }
    Bytes bytes;
    bytes.reserve(100'000'000 + block.size() + section.size());
    while (bytes.size() < 100'000'000) bytes.insert(bytes.end(), block.begin(), block.end());
    const std::string last = "[Quorvel Install]\r\nInstallDirectory = C:\\Quorvel\r\n";
    bytes.insert(bytes.end(), last.begin(), last.end());
    WriteBytes(path, bytes);
  };
  const auto check = [](int result, const char* what) {
    if (result != 0) throw std::runtime_error(what);
  };
  static const std::vector<HostileWinIni> cases = {
      {"plain", text(section), directory},
      {"section_after_100_mb", hundredMegabytes, directory},
      // Lines of a megabyte, of every kind, around the one that answers:
      // the reader keeps the first 64 KiB of each and skips the rest.
      {"mb_line_before_the_section", text(mega + "\n" + section), directory},
      {"mb_key_line_before_the_section", text("k=" + mega + "\n" + section), directory},
      {"mb_header_of_another_name", text("[" + mega + "]\n" + section), directory},
      {"mb_key_line_in_the_section",
       text("[Quorvel Install]\nJunk=" + mega + "\nInstallDirectory=C:\\Quorvel\n"), directory},
      {"mb_name_in_the_section",
       text("[Quorvel Install]\n" + mega + "=1\nInstallDirectory=C:\\Quorvel\n"), directory},
      {"mb_bracket_line_without_close_in_the_section",
       text("[Quorvel Install]\n[" + mega + "\nInstallDirectory=C:\\Quorvel\n"), directory},
      {"mb_blank_run_inside_a_name",
       text("[Quorvel Install]\nInstallDirectory" + blanks + "x=1\nInstallDirectory=C:\\Quorvel\n"),
       directory},
      // The ']' lies past the part of the line that is read: no header.
      {"header_padded_with_a_mb_of_blanks",
       text("[Quorvel Install" + blanks + "]\nInstallDirectory=C:\\Quorvel\n"), std::nullopt},
      {"mb_value_gives_its_first_130_bytes",
       text("[Quorvel Install]\nInstallDirectory=" + mega + "\n"), mega.substr(0, 130)},
      {"mb_line_without_line_end_after_the_section", text(section + mega), directory},
      {"mb_after_a_nul_in_the_value",
       text("[Quorvel Install]\nInstallDirectory=C:\\Quorvel\0"s + mega + "\n"), directory},
      {"nul_bytes_before_the_section", text("\0\0\0junk\0\n"s + section), directory},
      {"nul_byte_inside_the_section_name",
       text("[Quorvel\0 Install]\nInstallDirectory=C:\\Quorvel\n"s), std::nullopt},
      {"mb_of_nul_bytes", text(std::string(std::size_t{1} << 20U, '\0')), std::nullopt},
      {"directory", [](const fs::path& p) { fs::create_directory(p); }, std::nullopt},
      {"fifo", [=](const fs::path& p) { check(mkfifo(p.c_str(), 0644), "mkfifo"); },
       std::nullopt},
      {"dev_zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, std::nullopt},
      {"symlink_loop", [](const fs::path& p) { fs::create_symlink(p.filename(), p); },
       std::nullopt},
      {"dangling_link", [](const fs::path& p) { fs::create_symlink(p.string() + ".none", p); },
       std::nullopt},
      {"missing", [](const fs::path&) {}, std::nullopt},
  };
  return cases;
}

}  // namespace gpvi::test
