// SPDX-License-Identifier: MIT
// gpvi_text_bench: what the text layer's code pages cost, called directly
// (Google Benchmark flags apply). Built with the benchmark:
//   cmake --preset bench && cmake --build --preset bench && build/bench/bench/gpvi_text_bench
// ChooseAnsiCodePage asks the C library whether the locale exists each time
// (newlocale), so it is timed for a locale this machine has (C.UTF-8), one
// it lacks, LC_ALL's text read as it is, and nothing set; AnsiCodePage, which
// the library calls, asks only where the answer depends on it. The decoders
// are timed on a line of each kind of text.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/text/ansi_code_page.h"

namespace {

using gpvi::ansi::AnsiCodePage;
using gpvi::ansi::AnsiWidth;
using gpvi::ansi::ChooseAnsiCodePage;
using gpvi::ansi::DecodeToUtf8;

constexpr std::array<const char*, 3> kVariables = {"LC_ALL", "LC_CTYPE", "LANG"};

void Choose(benchmark::State& state, const char* variable, const char* value) {
  for (const char* name : kVariables) unsetenv(name);
  if (variable != nullptr) setenv(variable, value, 1);
  for (auto _ : state) benchmark::DoNotOptimize(ChooseAnsiCodePage());
  if (variable != nullptr) unsetenv(variable);
}
BENCHMARK_CAPTURE(Choose, NothingSet, nullptr, nullptr);
BENCHMARK_CAPTURE(Choose, LangInstalled, "LANG", "C.UTF-8");
BENCHMARK_CAPTURE(Choose, LangMissing, "LANG", "ru_RU.UTF-8");
BENCHMARK_CAPTURE(Choose, LcAllMissing, "LC_ALL", "ru_RU.UTF-8");

void CodePageOnly(benchmark::State& state, const char* variable, const char* value) {
  for (const char* name : kVariables) unsetenv(name);
  setenv(variable, value, 1);
  for (auto _ : state) benchmark::DoNotOptimize(AnsiCodePage());
  unsetenv(variable);
}
BENCHMARK_CAPTURE(CodePageOnly, LangInstalled1252, "LANG", "C.UTF-8");
BENCHMARK_CAPTURE(CodePageOnly, LangMissing, "LANG", "ru_RU.UTF-8");
BENCHMARK_CAPTURE(CodePageOnly, LcAllMissing, "LC_ALL", "ru_RU.UTF-8");

// An install path in each kind of code page, about 40 bytes.
void Decode(benchmark::State& state, unsigned codePage, std::string_view text) {
  std::array<char, 256> out{};
  for (auto _ : state) benchmark::DoNotOptimize(DecodeToUtf8(codePage, text, out));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK_CAPTURE(Decode, Ascii1252, 1252, "C:\\Program Files\\Quorvel Systems\\Pano 7");
BENCHMARK_CAPTURE(Decode, Russian1251, 1251,
                  "C:\\Program Files\\\xCA\xE2\xEE\xF0\xE2\xE5\xEB \xD1\xE8\xF1\xF2\xE5\xEC\xF1");
BENCHMARK_CAPTURE(Decode, Japanese932, 932,
                  "C:\\Program Files\\\x83\x5C\x83\x74\x83\x67\x95\x5C\x8E\xA6\x83\x5C\x83\x74"
                  "\x83\x67\x95\x5C\x8E\xA6");
BENCHMARK_CAPTURE(Decode, Chinese936, 936,
                  "C:\\Program Files\\\xBC\xF2\xCC\xE5\xD6\xD0\xCE\xC4\xBC\xF2\xCC\xE5\xD6\xD0"
                  "\xCE\xC4\xBC\xF2\xCC\xE5");
BENCHMARK_CAPTURE(Decode, Utf8, 65001, "C:\\Program Files\\Gr\xC3\xB6\xC3\x9F" "e \xE2\x80\x94 Pano");

void Width(benchmark::State& state, unsigned codePage) {
  constexpr std::array<char32_t, 8> kText = {U'C', U'ソ', U'表', U'中', U'똠', U'功', U'¢', U'\\'};
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const char32_t c : kText) bytes += AnsiWidth(codePage, c);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kText.size()));
}
BENCHMARK_CAPTURE(Width, DoubleByte932, 932);
BENCHMARK_CAPTURE(Width, SingleByte1251, 1251);

}  // namespace
