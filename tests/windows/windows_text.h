// SPDX-License-Identifier: MIT
// Text and path conversions between the test data (UTF-8, '/'-separated,
// Linux paths on the command line) and what Windows functions take.
#pragma once

#include <string>

namespace gpvi::wintest {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

// UTF-8 as the process's ANSI code page writes it; characters it lacks
// become '?', as the system's own conversions make them.
std::string Ansi(const std::string& utf8);

// A Linux path (as CTest passes it) becomes Wine's Z: drive path; '/'
// becomes '\' in every path.
std::string WindowsPath(const std::string& path);

}  // namespace gpvi::wintest
