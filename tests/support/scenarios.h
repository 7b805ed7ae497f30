// SPDX-License-Identifier: MIT
// One table of end-to-end scenarios, run against the Linux library through
// dlopen and against the Windows DLL under Wine: a Win.ini text, the files of
// an install directory, and what each export must answer.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "support/pe_writer.h"

namespace gpvi::test {

// Where a check holds. Expected texts are UTF-8; a Windows runner converts
// them to the ANSI code page before comparing, so only differences that
// conversion does not explain need a mark.
enum class Platforms { Both, LinuxOnly, WindowsOnly };

struct FixtureFile {
  std::string path;  // relative to the install directory, '/'-separated
  Bytes bytes;
};

struct Check {
  std::string exportName;
  std::string expected;  // "{dir}" stands for the install directory text
  Platforms where = Platforms::Both;
};

struct Scenario {
  std::string title;
  // "{dir}" stands for the install directory text as the host writes it.
  std::string winIni;
  std::vector<FixtureFile> files;
  std::vector<Check> checks;
  // When set, the install directory text is padded to exactly this length.
  std::size_t installDirLength = 0;
  // Files are put relative to the working directory instead.
  bool filesInWorkingDirectory = false;
};

const std::vector<Scenario>& Scenarios();

// Win.ini text naming `{dir}` as the install directory, plus extra lines.
std::string InstallIni(const std::string& extraLines = "");

// Replaces every "{dir}" in `text`.
std::string WithInstallDir(std::string text, const std::string& installDir);

}  // namespace gpvi::test
