// SPDX-License-Identifier: MIT
// A temporary install directory with its own Win.ini, chosen through WININI.
#pragma once

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "support/pe_writer.h"
#include "support/scenarios.h"
#include "support/scoped_state.h"

namespace gpvi::test {

class TempInstall {
 public:
  TempInstall() { std::filesystem::create_directories(installDir_); }
  TempInstall(const TempInstall&) = delete;
  TempInstall& operator=(const TempInstall&) = delete;

  // Makes the install directory exactly `length` characters long.
  void PadInstallDir(std::size_t length) {
    const std::size_t current = base().string().size() + 1;
    if (length <= current) throw std::runtime_error("base path too long to pad");
    installDir_ = base() / std::string(length - current, 'd');
    std::filesystem::create_directories(installDir_);
  }

  void WriteIni(const std::string& text) const {
    std::ofstream(iniPath_, std::ios::binary | std::ios::trunc) << text;
  }
  // The install section naming installDir(), then `extraLines`.
  void WriteInstallIni(const std::string& extraLines = "") const {
    WriteIni(WithInstallDir(InstallIni(extraLines), installDir_.string()));
  }
  // A scenario's Win.ini (naming installDir()) and its program files, in
  // the install directory or, where the scenario says so, in base(), the
  // folder a test makes current for relative targets.
  void LayOut(const Scenario& scenario) {
    if (scenario.installDirLength != 0) PadInstallDir(scenario.installDirLength);
    WriteIni(WithInstallDir(scenario.winIni, installDir_.string()));
    for (const auto& file : scenario.files) {
      if (scenario.filesInWorkingDirectory) {
        WriteFileAt(base() / file.path, file.bytes);
      } else {
        WriteFile(file.path, file.bytes);
      }
    }
  }
  void WriteFile(const std::string& relative, const Bytes& bytes) const {
    WriteFileAt(installDir_ / relative, bytes);
  }
  static void WriteFileAt(const std::filesystem::path& path, const Bytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    WriteBytes(path, bytes);
  }
  // Written beside the target and renamed over it: readers see the old file
  // or the new one, never a part.
  static void ReplaceFileAt(const std::filesystem::path& path, const Bytes& bytes) {
    const std::filesystem::path next = path.string() + ".next";
    WriteBytes(next, bytes);
    std::filesystem::rename(next, path);
  }

  [[nodiscard]] const std::filesystem::path& base() const { return base_.path(); }
  [[nodiscard]] const std::filesystem::path& installDir() const { return installDir_; }
  [[nodiscard]] const std::filesystem::path& iniPath() const { return iniPath_; }

 private:
  // In this order: WININI is given back before the folder goes.
  ScratchDir base_{"gpvi-"};
  std::filesystem::path installDir_ = base_.path() / "inst";
  std::filesystem::path iniPath_ = base_.path() / "win.ini";
  ScopedEnv winini_{"WININI", iniPath_.string()};
};

}  // namespace gpvi::test
