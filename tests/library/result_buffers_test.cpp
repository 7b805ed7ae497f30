// SPDX-License-Identifier: MIT
// Each export answers from its own buffers: the same address call after
// call, rewritten only by its own next call.
#include <gtest/gtest.h>

#include <string>

#include "library/loaded_library.h"
#include "library/temp_install.h"

namespace gpvi::test {
namespace {

class ResultBuffers : public ::testing::Test {
 protected:
  void SetUp() override {
    install_.WriteInstallIni();
    install_.WriteFile("Pano.exe", BuildPeWithVersion(TypicalVersion(
                                       {{"CompanyName", "first"}, {"ProductName", "product"}})));
  }
  static std::string Call(const char* name) { return LoadedLibrary::Get().Call(name); }

  TempInstall install_;
};

TEST_F(ResultBuffers, RepeatedCallsReturnTheSameAddressWithTheNewText) {
  const auto company = LoadedLibrary::Get().Query("TQGetPanoCompanyName");
  const char* first = company();
  EXPECT_STREQ(first, "first");
  install_.WriteFile("Pano.exe", BuildPeWithVersion(TypicalVersion({{"CompanyName", "second"}})));
  const char* second = company();
  EXPECT_EQ(second, first);
  EXPECT_STREQ(first, "second");

  // A call that answers otherwise clears the old text where it stood.
  install_.WriteIni("[Quorvel Install]\n");
  // The message comes back from another address than the item did: the pointer kept from before
  // now reads as empty.
  EXPECT_STREQ(company(), "No Win.ini entry found");
  EXPECT_STREQ(first, "");
}

TEST_F(ResultBuffers, OtherExportsLeaveAReturnedTextAlone) {
  const char* company = LoadedLibrary::Get().Query("TQGetPanoCompanyName")();
  ASSERT_STREQ(company, "first");
  for (const char* other : {"TQGetPanoProductName", "TQGetPanoComments", "TQGetPanoFileVersion2",
                            "TQGetQVK3AboutVersion", "TQGetPanoInstallPath"}) {
    const char* answer = LoadedLibrary::Get().Query(other)();
    // Both sides are char pointers, so this compares addresses, not texts.
    EXPECT_NE(answer, company) << other;
  }
  EXPECT_STREQ(company, "first");
}

TEST_F(ResultBuffers, InstallPathIsRewrittenInPlaceAndNeverTheFallback) {
  const auto installPath = LoadedLibrary::Get().Query("TQGetPanoInstallPath");
  const char* first = installPath();
  // Against a std::string the text is compared; the check of the second call below has two
  // pointers and so compares addresses.
  EXPECT_EQ(first, install_.installDir().string());
  install_.WriteIni("[Quorvel Install]\nInstallDirectory=C:\\Other\nPNInfoString=fallback\n");
  EXPECT_EQ(installPath(), first);
  EXPECT_STREQ(first, "C:\\Other");
  // PNInfoString is present here, yet the missing InstallDirectory still gives the message: this
  // query does not fall back to it.
  install_.WriteIni("[Quorvel Install]\nPNInfoString=fallback\n");
  EXPECT_STREQ(installPath(), "No Win.ini entry found");
}

TEST_F(ResultBuffers, ARewriteOfWinIniIsSeenByTheNextCallEvenAtTheSameSize) {
  // The resource has no items, so FileDescription has to come from PNInfoString.
  install_.WriteFile("fg.exe", BuildPeWithVersion(TypicalVersion({})));
  install_.WriteInstallIni("PNInfoString=AAAA\n");
  EXPECT_STREQ(LoadedLibrary::Get().Call("TQGetForgeFileDescription").c_str(), "AAAA");
  // Both texts have four letters, so the file's size cannot give the change away.
  install_.WriteInstallIni("PNInfoString=BBBB\n");
  EXPECT_STREQ(LoadedLibrary::Get().Call("TQGetForgeFileDescription").c_str(), "BBBB");
}

}  // namespace
}  // namespace gpvi::test
