// SPDX-License-Identifier: MIT
// Holds the text layer to every answer of a measurement of Wine, made afresh
// by tests/text/oracle/code-pages.sh, which runs these tests with
// GPVI_CODE_PAGE_MEASUREMENT naming its folder: each decoding, byte for byte;
// each byte's being a lead byte or not; each code point's width; each
// environment's code page. Skipped when no measurement is named.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/ansi_code_page.h"
#include "platform/text/utf8_encoding.h"
#include "text/locale_environment.h"

namespace {

using gpvi::ansi::AnsiWidth;
using gpvi::ansi::ChooseAnsiCodePage;
using gpvi::ansi::DecodeToUtf8;
using gpvi::ansi::IsLeadByte;
using gpvi::ansi::kMaxUtf8PerAnsiByte;

// The measurement's folder, or "" when none is named.
std::string MeasurementDir() {
  const char* dir = std::getenv("GPVI_CODE_PAGE_MEASUREMENT");  // NOLINT(concurrency-mt-unsafe)
  return dir == nullptr ? std::string() : dir;
}

// Reads two hexadecimal digits per byte, so "c3b6" gives the bytes C3 B6. The probe writes "-"
// where a conversion gave nothing, which becomes an empty string here. A digit left over at the
// end is dropped, and std::stoi throws on a pair that does not start with a hexadecimal digit.
std::string FromHex(const std::string& hex) {
  std::string bytes;
  if (hex == "-") return bytes;
  for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16)));
  }
  return bytes;
}

// UTF-16 units, written as four hexadecimal digits each, in UTF-8.
std::string Utf8OfUnits(const std::string& hex) {
  std::vector<char32_t> units;
  if (hex != "-") {
    for (std::size_t at = 0; at + 3 < hex.size(); at += 4) {
      units.push_back(static_cast<char32_t>(std::stoul(hex.substr(at, 4), nullptr, 16)));
    }
  }
  std::string out;
  for (std::size_t at = 0; at < units.size(); ++at) {
    char32_t c = units[at];
    // Only a high half directly followed by a low half is joined. A half without its partner goes
    // to EncodeUtf8 as it stands.
    if (c >= 0xD800 && c < 0xDC00 && at + 1 < units.size() && units[at + 1] >= 0xDC00 &&
        units[at + 1] < 0xE000) {
      // The increment inside the index also consumes the low half, so the loop does not encode it
      // again. For d83d de00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10U) + (units[++at] - 0xDC00);
    }
    const gpvi::Utf8Bytes encoded = gpvi::EncodeUtf8(c);
    out.append(reinterpret_cast<const char*>(encoded.bytes.data()), encoded.size);
  }
  return out;
}

std::string Hex(const std::string& bytes) {
  static constexpr std::string_view kDigits = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out.push_back(kDigits[byte >> 4U]);
    out.push_back(kDigits[byte & 0xFU]);
  }
  return out;
}

// Counts the answers that differ and reports the first few of them.
class Misses {
 public:
  void Add(const std::string& what) {
    // Counting goes on after the twentieth failure, so the total at the end of a test is still
    // exact.
    if (++count_ <= 20) ADD_FAILURE() << what;
  }
  [[nodiscard]] std::size_t Count() const { return count_; }

 private:
  std::size_t count_ = 0;
};

TEST(CodePageOracle, DecodesLeadsAndWidthsAsMeasured) {
  const std::string dir = MeasurementDir();
  if (dir.empty()) GTEST_SKIP() << "GPVI_CODE_PAGE_MEASUREMENT names no measurement";
  std::ifstream lines(dir + "/conversions.txt");
  // Once a measurement is named, a missing file is a failure and not a skip.
  ASSERT_TRUE(lines) << dir << "/conversions.txt";
  std::map<unsigned, std::set<unsigned>> leads;
  std::size_t decodings = 0;
  std::size_t widths = 0;
  Misses misses;
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string kind;
    unsigned codePage = 0;
    // The code page is in decimal; the byte and code point fields after it are in hexadecimal,
    // hence the base 16 conversions below.
    fields >> kind >> codePage;
    if (kind == "lead") {
      std::string byte;
      fields >> byte;
      leads[codePage].insert(static_cast<unsigned>(std::stoul(byte, nullptr, 16)));
      continue;
    }
    // An "info" line also gets this far and matches neither branch below, so a code page without
    // lead bytes still has an empty set to be checked against.
    leads[codePage];  // every code page measured is asked about lead bytes
    std::string input;
    std::string output;
    fields >> input >> output;
    if (kind == "mb") {
      ++decodings;
      const std::string bytes = FromHex(input);
      const std::string expected = Utf8OfUnits(output);
      // Sized for the longest UTF-8 the input can give, so that a shortfall in the answer cannot
      // come from lack of room. The resize then trims it to what was written.
      std::string out(kMaxUtf8PerAnsiByte * bytes.size(), '\0');
      const auto decoded = DecodeToUtf8(codePage, bytes, out);
      out.resize(decoded.written);
      // The whole input must be consumed, even when it ends in a lone lead byte.
      if (decoded.consumed != bytes.size() || out != expected) {
        misses.Add(std::to_string(codePage) + " " + input + ": " + Hex(out) + ", Wine " +
                   Hex(expected));
      }
    } else if (kind == "wc") {
      ++widths;
      const auto c = static_cast<char32_t>(std::stoul(input, nullptr, 16));
      // The width is the number of bytes Wine wrote, so "-" stands for a width of 0.
      const std::size_t expected = FromHex(output).size();
      if (AnsiWidth(codePage, c) != expected) {
        misses.Add(std::to_string(codePage) + " U+" + input + ": width " +
                   std::to_string(AnsiWidth(codePage, c)) + ", Wine " + std::to_string(expected));
      }
    }
  }
  // All 256 bytes are asked about, so a byte wrongly taken for a lead is caught as well as one
  // missed.
  for (const auto& [codePage, bytes] : leads) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      if (IsLeadByte(codePage, static_cast<std::uint8_t>(byte)) != (bytes.count(byte) != 0)) {
        misses.Add(std::to_string(codePage) + ": lead byte " + std::to_string(byte));
      }
    }
  }
  // Without these two checks, an empty file would pass with no misses.
  EXPECT_GT(decodings, 0U);
  EXPECT_GT(widths, 0U);
  EXPECT_EQ(misses.Count(), 0U) << "of " << decodings << " decodings, " << widths
                                << " widths and " << 256 * leads.size() << " bytes";
}

TEST(CodePageOracle, ChoosesTheCodePageAsMeasured) {
  const std::string dir = MeasurementDir();
  if (dir.empty()) GTEST_SKIP() << "GPVI_CODE_PAGE_MEASUREMENT names no measurement";
  std::ifstream lines(dir + "/locales.txt");
  ASSERT_TRUE(lines) << dir << "/locales.txt";
  std::size_t cases = 0;
  Misses misses;
  std::string line;
  while (std::getline(lines, line)) {
    // "<ACP> <TAB> <source> <TAB> <variables, tab-separated>"
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    // A line of just two fields is a valid case: an environment with none of the variables set.
    ASSERT_GE(fields.size(), 2U) << line;
    ++cases;
    // Made anew for each line, so that no variable of one case is still set in the next.
    gpvi::test::LocaleEnvironment environment;
    for (std::size_t i = 2; i < fields.size(); ++i) {
      // Splits at the first '=', so a value may itself contain one.
      const std::size_t equals = fields[i].find('=');
      ASSERT_NE(equals, std::string::npos) << line;
      ASSERT_TRUE(environment.Set(fields[i].substr(0, equals), fields[i].substr(equals + 1)))
          << line;
    }
    const unsigned chosen = ChooseAnsiCodePage().codePage;
    // AnsiCodePage must give the same answer as a fresh choice, so it has to follow the
    // environment as it changes within one process. The second field, the source, is not compared.
    if (std::to_string(chosen) != fields[0] || gpvi::ansi::AnsiCodePage() != chosen) {
      misses.Add(line + ": " + std::to_string(chosen));
    }
  }
  EXPECT_GT(cases, 0U);
  EXPECT_EQ(misses.Count(), 0U) << "of " << cases << " environments";
}

}  // namespace
