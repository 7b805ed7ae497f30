// SPDX-License-Identifier: MIT
// Writes down how Windows' own conversions treat each ANSI code page the
// Linux library decodes, so that its tables can be generated from the
// answers and held to them. Built with MinGW-w64, run under Wine:
//   code_page_probe.exe > measurement.txt
// One line per answer, code pages in decimal, every other number in
// hexadecimal:
//   info <cp> <max char size> <default char bytes> <lead byte ranges>
//   lead <cp> <byte>                   IsDBCSLeadByteEx is true for the byte
//   mb <cp> <bytes> <UTF-16 units>     MultiByteToWideChar(cp, 0, ...) of the
//                                      bytes; units "-" when it wrote none
//   wc <cp> <code point> <bytes>       WideCharToMultiByte(cp, 0, ...) of the
//                                      code point (a surrogate pair past
//                                      U+FFFF); bytes "-" when it wrote none
// The inputs: every single byte; for a double-byte code page every lead byte
// with every trail byte, and every lead byte alone at the end; for UTF-8 every
// two bytes and the sequences of three and four bytes over a set of bytes that
// stand for each class (ASCII, continuations of each range, each kind of
// lead, bytes that start nothing); a few texts per code page; every BMP code
// point and a few past it.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr unsigned kCodePages[] = {874,  932,  936,  949,  950,  1250, 1251, 1252,
                                   1253, 1254, 1255, 1256, 1257, 1258, 65001};

std::string Hex(const unsigned char* bytes, std::size_t count) {
  if (count == 0) return "-";
  std::string out;
  char two[3];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(two, sizeof two, "%02x", bytes[i]);
    out += two;
  }
  return out;
}

std::string Units(const wchar_t* units, int count) {
  if (count <= 0) return "-";
  std::string out;
  char four[5];
  for (int i = 0; i < count; ++i) {
    std::snprintf(four, sizeof four, "%04x", static_cast<unsigned>(units[i]));
    out += four;
  }
  return out;
}

void Decode(unsigned cp, const std::vector<unsigned char>& bytes) {
  wchar_t out[512];
  const int count = MultiByteToWideChar(cp, 0, reinterpret_cast<const char*>(bytes.data()),
                                        static_cast<int>(bytes.size()), out, 512);
  std::printf("mb %u %s %s\n", cp, Hex(bytes.data(), bytes.size()).c_str(),
              Units(out, count).c_str());
}

void Encode(unsigned cp, unsigned long codePoint) {
  wchar_t units[2];
  int unitCount = 1;
  if (codePoint > 0xFFFF) {
    units[0] = static_cast<wchar_t>(0xD800 + ((codePoint - 0x10000) >> 10));
    units[1] = static_cast<wchar_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
    unitCount = 2;
  } else {
    units[0] = static_cast<wchar_t>(codePoint);
  }
  unsigned char out[16];
  const int count = WideCharToMultiByte(cp, 0, units, unitCount, reinterpret_cast<char*>(out),
                                        sizeof out, nullptr, nullptr);
  std::printf("wc %u %lx %s\n", cp, codePoint,
              Hex(out, count > 0 ? static_cast<std::size_t>(count) : 0).c_str());
}

void Info(unsigned cp) {
  CPINFO info{};
  if (!GetCPInfo(cp, &info)) {
    std::printf("info %u unknown\n", cp);
    return;
  }
  std::string ranges;
  for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2) {
    char range[8];
    std::snprintf(range, sizeof range, "%02x-%02x", info.LeadByte[i], info.LeadByte[i + 1]);
    if (!ranges.empty()) ranges += ',';
    ranges += range;
  }
  std::size_t defaultSize = 0;
  while (defaultSize < MAX_DEFAULTCHAR && info.DefaultChar[defaultSize] != 0) ++defaultSize;
  std::printf("info %u %x %s %s\n", cp, info.MaxCharSize, Hex(info.DefaultChar, defaultSize).c_str(),
              ranges.empty() ? "-" : ranges.c_str());
}

// The bytes of UTF-8 that stand for the classes its decoder tells apart.
constexpr unsigned char kUtf8Classes[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0,
                                          0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xED,
                                          0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xF8,
                                          0xFC, 0xFE, 0xFF};
// Fewer for the four-byte sequences, still one of each class.
constexpr unsigned char kUtf8FewClasses[] = {0x41, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC2,
                                             0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};

void MeasureUtf8() {
  for (unsigned first = 0; first < 256; ++first) {
    for (unsigned second = 0; second < 256; ++second) {
      Decode(CP_UTF8, {static_cast<unsigned char>(first), static_cast<unsigned char>(second)});
    }
  }
  for (const unsigned char a : kUtf8Classes) {
    for (const unsigned char b : kUtf8Classes) {
      for (const unsigned char c : kUtf8Classes) Decode(CP_UTF8, {a, b, c});
    }
  }
  for (const unsigned char a : kUtf8FewClasses) {
    for (const unsigned char b : kUtf8FewClasses) {
      for (const unsigned char c : kUtf8FewClasses) {
        for (const unsigned char d : kUtf8FewClasses) Decode(CP_UTF8, {a, b, c, d});
      }
    }
  }
  // Longest forms, the last code point, and five- and six-byte forms.
  Decode(CP_UTF8, {0xF4, 0x8F, 0xBF, 0xBF, 0x41});
  Decode(CP_UTF8, {0xF0, 0x9F, 0x98, 0x80, 0xF0, 0x9F, 0x98});
  Decode(CP_UTF8, {0xF8, 0x88, 0x80, 0x80, 0x80});
  Decode(CP_UTF8, {0xFC, 0x84, 0x80, 0x80, 0x80, 0x80});
  Decode(CP_UTF8, {0xED, 0xA0, 0x80, 0xED, 0xB0, 0x80});
  Decode(CP_UTF8, {0xEF, 0xBB, 0xBF, 0x41});
}

// Texts of several characters: each byte or pair decodes on its own, with
// nothing joined across characters (1258's tone marks after a letter) and
// nothing lost between them.
void MeasureTexts(unsigned cp, const std::vector<unsigned char>& leads) {
  std::vector<unsigned char> all;
  for (unsigned byte = 1; byte < 256; ++byte) all.push_back(static_cast<unsigned char>(byte));
  Decode(cp, all);
  if (cp == 1258) {
    constexpr unsigned char kMarks[] = {0xCC, 0xD2, 0xDE, 0xEC, 0xF2};
    constexpr unsigned char kLetters[] = {'A', 'a', 'E', 'e', 'O', 'o', 'U', 'u', 'Y', 'y',
                                          0xC2, 0xE2, 0xCA, 0xEA, 0xD4, 0xF4, 0xD5, 0xF5, 0xDD, 0xFD};
    for (const unsigned char letter : kLetters) {
      for (const unsigned char mark : kMarks) Decode(cp, {letter, mark, 'x'});
    }
  }
  for (const unsigned char lead : leads) {
    Decode(cp, {'A', lead, 0x5C, 'B', lead, 0x81, lead});
    Decode(cp, {lead, lead, lead});
    Decode(cp, {lead, 0x00, 'C'});
  }
}

}  // namespace

int main() {
  for (const unsigned cp : kCodePages) {
    Info(cp);
    std::vector<unsigned char> leads;
    for (unsigned byte = 0; byte < 256; ++byte) {
      if (IsDBCSLeadByteEx(cp, static_cast<BYTE>(byte))) {
        std::printf("lead %u %02x\n", cp, byte);
        leads.push_back(static_cast<unsigned char>(byte));
      }
    }
    for (unsigned byte = 0; byte < 256; ++byte) Decode(cp, {static_cast<unsigned char>(byte)});
    for (const unsigned char lead : leads) {
      for (unsigned trail = 0; trail < 256; ++trail) {
        Decode(cp, {lead, static_cast<unsigned char>(trail)});
      }
    }
    if (cp == CP_UTF8) MeasureUtf8();
    MeasureTexts(cp, leads);
    for (unsigned long codePoint = 0; codePoint < 0x10000; ++codePoint) Encode(cp, codePoint);
    for (const unsigned long codePoint : {0x10000UL, 0x1F600UL, 0x10FFFFUL}) Encode(cp, codePoint);
  }
  return 0;
}
