// SPDX-License-Identifier: MIT
// Asks the real GetPrivateProfileStringA (the function GetProfileStringA
// forwards to for "win.ini") the questions a case directory holds, so that
// our Linux stand-in can be compared with it. Built with MinGW-w64, run under
// Wine: profile_oracle.exe DIR, where DIR holds N.ini and N.args per case.
//
// N.args: four lines, each hex: section, key, default, then the capacity as
// decimal. An empty hex line means the empty text; "-" means a null pointer.
// Prints, per case: "N <count> <hex of the text> <hex of the 8 bytes after>".
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool FromHex(const std::string& hex, std::string& out) {
  out.clear();
  if (hex.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return true;
}

void PrintHex(const unsigned char* bytes, std::size_t count) {
  if (count == 0) std::printf("-");
  for (std::size_t i = 0; i < count; ++i) std::printf("%02x", bytes[i]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: profile_oracle DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  constexpr unsigned char kSentinel = 0xA5;
  constexpr std::size_t kTail = 8;
  for (int index = 0;; ++index) {
    std::ifstream args(dir + "\\" + std::to_string(index) + ".args");
    if (!args) break;
    std::string lines[4];
    for (auto& line : lines) std::getline(args, line);
    std::string section, key, fallback;
    const bool nullSection = lines[0] == "-";
    const bool nullKey = lines[1] == "-";
    const bool nullDefault = lines[2] == "-";
    if (!FromHex(nullSection ? "" : lines[0], section) ||
        !FromHex(nullKey ? "" : lines[1], key) ||
        !FromHex(nullDefault ? "" : lines[2], fallback)) {
      // A half byte means a broken case file: asking anyway would compare
      // another question's answer.
      std::fprintf(stderr, "%d.args: hex text of odd length\n", index);
      return 2;
    }
    const auto capacity = static_cast<DWORD>(std::stoul(lines[3]));
    std::vector<unsigned char> buffer(capacity + kTail, kSentinel);
    const std::string ini = dir + "\\" + std::to_string(index) + ".ini";
    const DWORD count = GetPrivateProfileStringA(
        nullSection ? nullptr : section.c_str(), nullKey ? nullptr : key.c_str(),
        nullDefault ? nullptr : fallback.c_str(),
        reinterpret_cast<char*>(buffer.data()), capacity, ini.c_str());
    std::printf("%d %lu ", index, static_cast<unsigned long>(count));
    std::size_t length = 0;
    while (length < capacity && buffer[length] != 0) ++length;
    PrintHex(buffer.data(), length);
    std::printf(" ");
    PrintHex(buffer.data() + capacity, kTail);
    std::printf("\n");
  }
  return 0;
}
