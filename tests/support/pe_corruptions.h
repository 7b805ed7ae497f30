// SPDX-License-Identifier: MIT
// One table of damaged and lying program files, each with what it must
// give: run on the version functions directly (under the sanitizers) and
// through the loaded library in a guarded child.
#pragma once

#include <functional>
#include <vector>

#include "support/pe_writer.h"

namespace gpvi::test {

// The typical file's answers.
inline constexpr char kCorruptionFileVersion[] = "7.2.0.11 (hostile)";
inline constexpr char kCorruptionNumericVersion[] = "7.2.0.11";
inline constexpr char kCorruptionFileVersionKey[] = "\\StringFileInfo\\040904b0\\FileVersion";

enum class CorruptionOutcome {
  Fails,          // no size, no data: the library answers its failure text
  Reads,          // a lie the real data bound: the true answers
  NoRecord,       // the block reads, its fixed record does not: the library fails
  NoTranslation,  // the block and its record read, the translation does not: the
                  // library's default table is not there, its string query is empty
};

struct PeCorruption {
  const char* name;
  CorruptionOutcome outcome;
  // The bytes of the typical file patched; nothing: as written.
  std::function<void(Bytes&, const PeLayout&)> corrupt;
  // The typical resource changed before it is written; nothing: as it is.
  std::function<void(VersionResource&)> shape;
  PeFormat format = PeFormat::Pe32;
  // On Windows the answer is the failure text where the Linux build's bounded
  // reads still answer: the DLL turns the file away before the system's
  // version functions follow a claim out of the data they were given, or
  // those functions refuse it themselves.
  bool refusedOnWindows = false;
};

const std::vector<PeCorruption>& PeCorruptions();

// The typical resource every row starts from.
VersionResource CorruptionBaseResource();

// Where SizeOfImage lies: the same offset in PE32 and PE32+ headers.
inline constexpr std::uint64_t kSizeOfImageField = 56;

// The file a row describes.
Bytes BuildCorruptedPe(const PeCorruption& row);

}  // namespace gpvi::test
