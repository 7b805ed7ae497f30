// The extraction steps of the numeric and about-version queries.
#pragma once

#include <span>

#include "reader/file_version_reader.h"

namespace gpvi {

// The file version of the fixed record as "a.b.c.d".
void ExtractNumericVersion(const FileVersionReader& reader, std::span<char> value) noexcept;

// "ProductVersion" followed at once by "FileVersion", cut to fit `value`.
void ExtractAboutVersion(const FileVersionReader& reader, std::span<char> value,
                         std::span<char> secondValue) noexcept;

}  // namespace gpvi
