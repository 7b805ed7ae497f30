// SPDX-License-Identifier: MIT
// The stack each export takes from its caller, in the library as a user
// builds it (tests/stack/probe builds this program beside it: Release, no
// sanitizers, the library taken in as a subproject). Every export of every
// scenario, and of the names and Win.ini files that take the rarer paths
// through the code, is called once, the first call on a fresh thread, with
// the stack below the call painted: none may take more than the 16 KiB the
// header promises.
// Then every export runs on a thread of 32 KiB, Python's smallest, where
// taking more than the thread has is a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "library/first_call_stack.h"
#include "library/temp_install.h"
#include "queries/export_catalogue.h"
#include "support/scenarios.h"
#include "support/scoped_state.h"

namespace gpvi::test {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kStackBudget = std::size_t{16} * 1024;
constexpr char kNoEntry[] = "No Win.ini entry found";

// The most each kind of export took over a test, and where.
class Largest {
 public:
  void Note(std::string_view exportName, std::size_t bytes, const std::string& where) {
    Most& most = byExport_[std::string(exportName)];
    if (bytes > most.bytes) most = {bytes, where};
  }
  void Print() const {
    std::map<std::string, Most> byKind;
    for (const ExportEntry& entry : kExportCatalogue) {
      const auto found = byExport_.find(std::string(entry.name));
      if (found == byExport_.end()) continue;
      Most& most = byKind[ExportKindLabel(entry.kind)];
      if (found->second.bytes > most.bytes) most = found->second;
    }
    for (const auto& [kind, most] : byKind) {
      std::printf("largest, %-12s %6zu bytes (%s)\n", kind.c_str(), most.bytes, most.where.c_str());
    }
  }

 private:
  struct Most {
    std::size_t bytes = 0;
    std::string where;
  };
  std::map<std::string, Most> byExport_;
};

// Every export once, each within the budget; the answers, by export name.
std::map<std::string, std::string> MeasureEveryExport(const std::string& where, Largest& largest) {
  std::map<std::string, std::string> answers;
  for (const ExportEntry& entry : kExportCatalogue) {
    const FirstCall call = FirstCallOnFreshThread(entry.name);
    EXPECT_TRUE(call.ran) << "no thread for " << entry.name;
    EXPECT_LE(call.stackBytes, kStackBudget) << entry.name << ", " << where;
    largest.Note(entry.name, call.stackBytes, where);
    answers[std::string(entry.name)] = call.answer;
  }
  return answers;
}

TEST(StackOfEveryQuery, EveryScenarioStaysWithinTheBudget) {
  Largest largest;
  for (const Scenario& scenario : Scenarios()) {
    SCOPED_TRACE(scenario.title);
    TempInstall install;
    install.LayOut(scenario);
    const ScopedCurrentPath restore;
    fs::current_path(install.base());
    const auto answers = MeasureEveryExport(scenario.title, largest);
    // The answers show that each call took the path the scenario lays out.
    for (const Check& check : scenario.checks) {
      if (check.where == Platforms::WindowsOnly) continue;
      EXPECT_EQ(answers.at(check.exportName),
                WithInstallDir(check.expected, install.installDir().string()))
          << check.exportName;
    }
  }
  largest.Print();
}

// A Wine prefix whose drive C: holds the three programs in C:\Quorvel.
class WinePrefixForms : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(prefix_ / "dosdevices");
    fs::create_directory_symlink("../drive_c", prefix_ / "dosdevices/c:");
    for (const char* program : {"Pano.exe", "quorvel.exe", "fg.exe"}) {
      TempInstall::WriteFileAt(prefix_ / "drive_c/Quorvel" / program,
                               BuildPeWithVersion(TypicalVersion({{"CompanyName", "found"}})));
    }
  }

  struct Form {
    std::string title;
    std::string winIni;   // the bytes of Win.ini
    fs::path current;     // the current folder, relative to the prefix
    bool found = true;    // the programs are found
  };

  void MeasureForm(const Form& form) {
    SCOPED_TRACE(form.title);
    install_.WriteIni(form.winIni);
    const ScopedCurrentPath restore;
    fs::current_path(prefix_ / form.current);
    const auto answers = MeasureEveryExport(form.title, largest_);
    EXPECT_EQ(answers.at("TQGetPanoCompanyName"), form.found ? "found" : kNoEntry);
  }

  TempInstall install_;
  const fs::path prefix_ = install_.base() / "prefix";
  const ScopedEnv winePrefix_{"WINEPREFIX", prefix_.string()};
  Largest largest_;
};

std::string InstallDirectoryIni(const std::string& directory) {
  return "[Quorvel Install]\r\nInstallDirectory=" + directory + "\r\n";
}

TEST_F(WinePrefixForms, EveryFormOfNameStaysWithinTheBudget) {
  const std::string unixPath = (prefix_ / "drive_c/Quorvel").string();
  const Form forms[] = {
      {"drive letter", InstallDirectoryIni(R"(C:\Quorvel)"), ""},
      {"another letter case", InstallDirectoryIni(R"(c:\QUORVEL)"), ""},
      {"verbatim", InstallDirectoryIni(R"(\\?\C:\Quorvel)"), ""},
      {"device", InstallDirectoryIni(R"(\\.\C:\.\Quorvel)"), ""},
      {"the current drive's root", InstallDirectoryIni(R"(\Quorvel)"), "drive_c"},
      {"the current folder of drive C:", InstallDirectoryIni("C:Quorvel"), "drive_c"},
      {"relative", InstallDirectoryIni("Quorvel"), "drive_c"},
      {"relative, climbing out", InstallDirectoryIni(R"(..\..\..\Quorvel)"), "drive_c/Quorvel"},
      {"a Unix path", InstallDirectoryIni(unixPath), ""},
      {"a share", InstallDirectoryIni(R"(\\server\share\Quorvel)"), "", false},
      {"a missing folder", InstallDirectoryIni(R"(C:\Missing\Quorvel)"), "", false},
  };
  for (const Form& form : forms) MeasureForm(form);
  largest_.Print();
}

TEST_F(WinePrefixForms, EveryFormOfWinIniStaysWithinTheBudget) {
  const std::string plain = InstallDirectoryIni(R"(C:\Quorvel)");
  std::string utf16 = "\xFF\xFE";
  for (const char c : plain) utf16 += std::string{c, '\0'};
  const Form forms[] = {
      {"a byte-order mark, UTF-8", "\xEF\xBB\xBF" + plain, ""},
      {"a byte-order mark, UTF-16", utf16, ""},
      {"longer than a read from the stack", std::string(4000, ';') + "\r\n" + plain, ""},
      {"one long line", plain + std::string(100'000, 'x'), ""},
  };
  for (const Form& form : forms) MeasureForm(form);

  // No Win.ini in a folder that is not there either, and a folder in its
  // place: both are looked at to say why.
  install_.WriteIni(plain);
  for (const fs::path& iniPath : {install_.base() / "missing/win.ini", install_.base()}) {
    const ScopedEnv winIni("WININI", iniPath.string());
    const auto answers = MeasureEveryExport(iniPath.string(), largest_);
    EXPECT_EQ(answers.at("TQGetPanoInstallPath"), kNoEntry);
  }
  largest_.Print();
}

// Python's threading.stack_size(32768) is a stack of this size.
constexpr std::size_t kPythonSmallestStack = 32768;

TEST_F(WinePrefixForms, EveryExportRunsOnAThirtyTwoKiBStack) {
  install_.WriteIni(InstallDirectoryIni(R"(c:\quorvel)"));
  const LoadedLibrary& library = LoadedLibrary::Get();
  for (const char* name : kQueryNames) {
    const QueryFunction query = library.Query(name);
    std::string answer;
    // Taking more than the thread has is a crash, which ends this program.
    ASSERT_TRUE(RunOnThreadWith(kPythonSmallestStack, [&] { answer = query(); })) << name;
    EXPECT_NE(answer, kNoEntry) << name;
  }
  char output[64] = {};
  ASSERT_TRUE(RunOnThreadWith(kPythonSmallestStack,
                              [&] { library.Paste()("TQGetPanoComments", output); }));
  EXPECT_STREQ(output, "TQGetPanoComments();");
}

}  // namespace
}  // namespace gpvi::test
