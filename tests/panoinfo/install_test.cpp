// SPDX-License-Identifier: MIT
// `cmake --install` into a fresh prefix, and hosts built against what it put
// there: with pkg-config, with find_package, and the README's dlopen example.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "run_process.h"

namespace gpvi::test {
namespace {

namespace fs = std::filesystem;

// What linked_host.c prints: install path, version and paste text, parted by bars. The call text
// repeats the lower-case spelling the host passes in and adds "();". Both linked hosts must print
// exactly this.
const std::string kDemoAnswer = "C:\\Program Files\\Quorvel|12.0.3.455|tqgetqvfileversion2();\n";

// Hosts must be built with the sanitizers the library was built with, or
// their runtime refuses to load it.
std::string SanitizeFlags() {
  const std::string sanitize = GPVI_HOST_SANITIZE;
  // The leading blank lets the flag be appended straight to a compiler's path: "address" becomes "
  // -fsanitize=address", and no sanitizer adds nothing.
  return sanitize.empty() ? "" : " -fsanitize=" + sanitize;
}

// The framework makes a new fixture object for each test, so each one installs into its own fresh
// prefix and can't lean on files another test left.
class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    // cmake --install copies what is already built and builds nothing, so the build tree must be
    // complete before these tests run.
    const auto installed = RunProgram({GPVI_CMAKE, "--install", GPVI_BINARY_DIR, "--prefix", prefix()});
    // A fatal failure in SetUp keeps the test body from running, so no host is built against half
    // an install.
    ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
  }
  [[nodiscard]] std::string prefix() const { return dir_.path() + "/prefix"; }
  // The folder around the prefix, where hosts are built without mixing their files into the
  // installed tree.
  [[nodiscard]] std::string work() const { return dir_.path(); }

 private:
  TempDir dir_;
};

TEST_F(Install, PutsEachPieceInItsGnuDirectory) {
  const fs::path p = prefix();
  EXPECT_TRUE(fs::is_regular_file(p / "lib/libGetPanoVersionInfo.so.1.0.0"));
  // read_symlink gives the target as it was stored, so these two lines also demand relative links;
  // the chain goes from .so to .so.1 to the real file.
  EXPECT_EQ(fs::read_symlink(p / "lib/libGetPanoVersionInfo.so.1"), "libGetPanoVersionInfo.so.1.0.0");
  EXPECT_EQ(fs::read_symlink(p / "lib/libGetPanoVersionInfo.so"), "libGetPanoVersionInfo.so.1");
  for (const char* file : {"include/GetPanoVersionInfo.h", "lib/pkgconfig/GetPanoVersionInfo.pc",
                           "lib/cmake/GetPanoVersionInfo/GetPanoVersionInfoConfig.cmake",
                           "lib/cmake/GetPanoVersionInfo/GetPanoVersionInfoConfigVersion.cmake",
                           "lib/cmake/GetPanoVersionInfo/GetPanoVersionInfoTargets.cmake",
                           "bin/panoinfo"}) {
    EXPECT_TRUE(fs::exists(p / file)) << file;
  }
  // The SONAME is what a linked host records and the loader later looks for, so it has to equal
  // the name of the .so.1 link. The blanks in the expected text are objdump's own column layout.
  const auto soname = Shell("objdump -p '" + prefix() + "/lib/libGetPanoVersionInfo.so.1.0.0'");
  EXPECT_NE(soname.out.find("SONAME               libGetPanoVersionInfo.so.1\n"), std::string::npos)
      << soname.out;

  // The installed panoinfo finds the installed library in ../lib by itself.
  const auto run = RunProgram({prefix() + "/bin/panoinfo", "--json", "#18"}, kDemo);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("\"library\": \"" + prefix() + "/lib/libGetPanoVersionInfo.so.1\""),
            std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"result\": \"12.0.3.455\""), std::string::npos);
}

TEST_F(Install, HostBuildsWithPkgConfig) {
  const EnvironmentChanges pc = {{"PKG_CONFIG_PATH", prefix() + "/lib/pkgconfig"}};
  // The shell is needed to expand $(pkg-config ...). The libraries come after the source file
  // because linkers may resolve symbols from left to right.
  const auto built = Shell(std::string(GPVI_C_COMPILER) + SanitizeFlags() + " '" GPVI_SOURCE_DIR
                               "/tests/panoinfo/install_host/linked_host.c' -o '" + work() +
                               "/host' $(pkg-config --cflags --libs GetPanoVersionInfo)",
                           pc);
  ASSERT_EQ(built.exitCode, 0) << built.err;
  auto env = kDemo;
  // The library path from pkg-config serves the linker; at run time the loader has to be told as
  // well. env is a copy, so kDemo stays as it is for other tests.
  env["LD_LIBRARY_PATH"] = prefix() + "/lib";
  const auto run = RunProgram({work() + "/host"}, env);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, kDemoAnswer);
}

TEST_F(Install, HostBuildsWithFindPackage) {
  // A build folder of its own keeps CMake's files out of the source tree.
  const std::string build = work() + "/host-build";
  // The generator this build uses, which is sure to be on the machine.
  const auto configured = RunProgram({GPVI_CMAKE, "-G", GPVI_CMAKE_GENERATOR, "-S",
                               GPVI_SOURCE_DIR "/tests/panoinfo/install_host", "-B",
                               build, "-DCMAKE_PREFIX_PATH=" + prefix(),
                               "-DCMAKE_C_COMPILER=" GPVI_C_COMPILER,
                               "-DCMAKE_C_FLAGS=" + SanitizeFlags(),
                               "-DCMAKE_EXE_LINKER_FLAGS=" + SanitizeFlags()});
  ASSERT_EQ(configured.exitCode, 0) << configured.out << configured.err;
  const auto built = RunProgram({GPVI_CMAKE, "--build", build});
  ASSERT_EQ(built.exitCode, 0) << built.out << built.err;
  // No LD_LIBRARY_PATH: CMake gives the build-tree host the imported library's RPATH.
  const auto run = RunProgram({build + "/linked_host"}, kDemo);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, kDemoAnswer);
}

// Reads bytes unchanged, so comparisons are exact. A file that can't be opened gives an empty
// string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The fenced C block that follows `heading` in the README.
std::string ReadmeBlockAfter(const std::string& heading) {
  const std::string readme = ReadFile(GPVI_SOURCE_DIR "/README.md");
  // The line ends on both sides make the heading match as a whole line, not as part of a longer
  // one.
  const auto at = readme.find("\n" + heading + "\n");
  // Returned as text so that the failed comparison in the test shows the reason.
  if (at == std::string::npos) return "heading not found";
  const auto open = readme.find("```c\n", at);
  const auto close = readme.find("\n```\n", open);
  if (open == std::string::npos || close == std::string::npos) return "no C block";
  // The opening fence is 5 characters long. Taking 4 instead of 5 off the length keeps the line
  // end before the closing fence: for a block "x" with open at 0, close is 6 and the result is the
  // 2 characters "x" and line end.
  return readme.substr(open + 5, close - open - 4);
}

TEST(ReadmeExample, IsTheCompiledFileAndRunsAgainstTheDemo) {
  // Compared byte for byte, so an edit to the example has to be made in the README too.
  EXPECT_EQ(ReadmeBlockAfter("## Loading the library from a host"),
            ReadFile(GPVI_SOURCE_DIR "/examples/host.c"));

  TempDir dir;
  // Compiled as strict C11 with warnings as errors, so the published example must build without
  // any warning under these flags.
  const auto built = Shell(std::string(GPVI_C_COMPILER) + SanitizeFlags() +
                           " -std=c11 -Wall -Wextra -Wpedantic -Werror '" GPVI_SOURCE_DIR
                           "/examples/host.c' -o '" + dir.path() + "/host' -ldl");
  ASSERT_EQ(built.exitCode, 0) << built.err;
  auto env = kDemo;
  // This host runs against the library in the build tree, so the test needs no install.
  env["LD_LIBRARY_PATH"] = GPVI_LIBRARY_DIR;
  const auto run = RunProgram({dir.path() + "/host"}, env);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "installed in C:\\Program Files\\Quorvel\n"
            "Pano.exe version 7.4.2.1187\n"
            "paste text: tqgetpanofileversion2();\n");
}

}  // namespace
}  // namespace gpvi::test
