// SPDX-License-Identifier: MIT
// Several threads call different exports in a loop while Win.ini and the
// program files are replaced underneath by rename, as installers do. Each
// answer must be one that some state of Win.ini together with some state of
// the program file gives: each file is read whole at its own moment, so no
// torn or garbled text can come back. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "library/loaded_library.h"
#include "library/temp_install.h"
#include "support/pe_writer.h"
#include "support/scenarios.h"

namespace gpvi::test {
namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 300;

const std::vector<std::string>& Exports() {
  static const std::vector<std::string> names = {
      "TQGetPanoCompanyName", "TQGetPanoFileVersion2", "TQGetPanoComments",
      "TQGetPanoInstallPath", "TQGetQVK3AboutVersion", "TQGetForgeFileDescription"};
  return names;
}

// The states each file takes in turn.
struct ProgramStates {
  const char* name;  // in each install directory
  std::vector<Bytes> states;
};

struct States {
  std::vector<std::string> winIni;
  std::vector<ProgramStates> programs;
};

States MakeStates(const fs::path& dirA, const fs::path& dirB) {
  States s;
  for (const auto& [dir, fallback] : {std::pair{dirA, "fallback A"}, std::pair{dirB, "fallback B"}}) {
    s.winIni.push_back(
        WithInstallDir(InstallIni(std::string("PNInfoString=") + fallback + "\r\n"), dir.string()));
  }
  s.programs = {
      {"Pano.exe",
       {BuildPeWithVersion(TypicalVersion({{"CompanyName", "Quorvel one"}}, 0x00010002, 0x00030004)),
        BuildPeWithVersion(TypicalVersion({{"CompanyName", "Quorvel two, longer"}}, 0x00050006,
                                          0x00070008))}},
      {"quorvel.exe",
       {BuildPeWithVersion(TypicalVersion({{"ProductVersion", "1.0"}, {"FileVersion", "1.0.0.9"}})),
        BuildPeWithVersion(TypicalVersion({{"ProductVersion", "22.5 beta"},
                                           {"FileVersion", "22.5.1.300"}}))}},
      {"fg.exe",
       {BuildPeWithVersion(TypicalVersion({{"FileDescription", "Forge"}})),
        BuildPeWithVersion(TypicalVersion({}))}}};  // the second has no description: the fallback
  return s;
}

void Replace(const fs::path& path, const Bytes& bytes) { TempInstall::ReplaceFileAt(path, bytes); }

void Replace(const fs::path& path, const std::string& text) {
  Replace(path, Bytes(text.begin(), text.end()));
}

void Install(const TempInstall& install, const std::vector<fs::path>& dirs, const States& s,
             std::size_t ini, std::size_t files) {
  for (const fs::path& dir : dirs) {
    for (const ProgramStates& program : s.programs) {
      Replace(dir / program.name, program.states[files]);
    }
  }
  Replace(install.iniPath(), s.winIni[ini]);
}

TEST(ConcurrencyUnderReplacement, EveryAnswerComesFromSomeStateOfTheFiles) {
  TempInstall install;
  const std::vector<fs::path> dirs = {install.base() / "A", install.base() / "B"};
  for (const fs::path& dir : dirs) fs::create_directories(dir);
  const States states = MakeStates(dirs[0], dirs[1]);

  std::vector<QueryFunction> functions;
  for (const auto& name : Exports()) functions.push_back(LoadedLibrary::Get().Query(name));

  // What each export answers in each still state, one thread at a time.
  std::vector<std::set<std::string>> possible(Exports().size());
  for (std::size_t ini = 0; ini < states.winIni.size(); ++ini) {
    for (std::size_t files = 0; files < states.programs.front().states.size(); ++files) {
      Install(install, dirs, states, ini, files);
      for (std::size_t e = 0; e < functions.size(); ++e) possible[e].insert(functions[e]());
    }
  }
  for (std::size_t e = 0; e < possible.size(); ++e) {
    ASSERT_GE(possible[e].size(), 2U) << Exports()[e] << " does not tell the states apart";
  }

  std::atomic<bool> stop{false};
  std::atomic<std::size_t> replacements{0};
  std::thread writer([&] {
    for (std::size_t step = 0; !stop.load(); ++step, ++replacements) {
      const std::size_t which = step % 4;
      const std::size_t state = (step / 4) % 2;
      const fs::path& dir = dirs[step / 8 % 2];
      if (which == 0) {
        Replace(install.iniPath(), states.winIni[state]);
      } else {
        const ProgramStates& program = states.programs[which - 1];
        Replace(dir / program.name, program.states[state]);
      }
    }
  });

  std::vector<std::map<std::string, int>> unexpected(functions.size());
  std::vector<std::set<std::string>> seen(functions.size());
  std::vector<std::thread> readers;
  for (std::size_t e = 0; e < functions.size(); ++e) {
    readers.emplace_back([&, e] {
      for (int round = 0; round < kRounds; ++round) {
        const std::string answer = functions[e]();
        if (!possible[e].contains(answer)) ++unexpected[e][answer];
        seen[e].insert(answer);
      }
    });
  }
  for (auto& reader : readers) reader.join();
  stop = true;
  writer.join();

  RecordProperty("replacements", std::to_string(replacements.load()));
  for (std::size_t e = 0; e < functions.size(); ++e) {
    RecordProperty(Exports()[e] + "_answers_seen", std::to_string(seen[e].size()));
    for (const auto& [answer, count] : unexpected[e]) {
      ADD_FAILURE() << Exports()[e] << " answered \"" << answer << "\" " << count << " times";
    }
  }
}

}  // namespace
}  // namespace gpvi::test
