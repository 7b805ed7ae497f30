// SPDX-License-Identifier: MIT
#include "settings/install_settings.h"

#include "platform/win32.h"

namespace gpvi {
namespace {

void ReadSetting(const char* key, const char* defaultText, std::span<char> destination) {
  // The count read is not needed: the text is always terminated.
  GetProfileStringA(kInstallSection, key, defaultText, destination.data(),
                    static_cast<DWORD>(AnsiCapacity(destination.size())));
}

}  // namespace

void ReadInstallDirectory(const char* defaultText, std::span<char> destination) {
  ReadSetting(kInstallDirectoryKey, defaultText, destination.first(AnsiRoom(kReadCapacity)));
}

void ComposeTargetPath(const char* targetFileName, std::span<char> pathBuffer) {
  ReadInstallDirectory(kMissingSettingText, pathBuffer);
  // Nothing is added or removed between the two: a trailing backslash in
  // Win.ini gives two, an empty directory leaves the bare file name.
  AppendFitting(pathBuffer, targetFileName);
}

void ReadInfoFallback(std::span<char> destination) {
  ReadSetting(kInfoFallbackKey, kMissingSettingText, destination.first(AnsiRoom(kReadCapacity)));
}

}  // namespace gpvi
