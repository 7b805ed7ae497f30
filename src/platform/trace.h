// The road a query takes, told step by step to an observer: where Win.ini
// was looked for and what it held, which file a Windows name reached, what
// the version functions found in it and the last error each failure left.
//
// The library itself is built without it: every report below is an empty
// inline function there, so a plain query pays nothing. The build that
// defines GPVI_TRACE (the copy of the library panoinfo links to explain an
// answer) calls the observer the calling thread installed, if any.
#pragma once

#include <cerrno>
#include <cstdint>
#include <string_view>

#if defined(GPVI_TRACE) && defined(_WIN32)
#include <windows.h>
#endif

namespace gpvi::trace {

#if defined(GPVI_TRACE)
inline constexpr bool kEnabled = true;
#else
inline constexpr bool kEnabled = false;
#endif

// Why this Win.ini file was read.
enum class WinIniSource { kWinIniVariable, kWinePrefix, kHomeWine, kWindowsDirectory, kNone };

// How one component of a Windows name was found in its Linux folder.
enum class ComponentMatch { kAsWritten, kIgnoringCase, kMissing };

// How the version resource was chosen among the file's resources.
enum class LanguageChoice { kOnlyOne, kExact, kSamePrimary, kNeutral, kFirst };

// Where the walk of a file to its version block stopped.
enum class WalkStop {
  kNotImage,           // no "MZ" header pointing at "PE\0\0"
  kDamagedHeaders,     // an image whose headers cannot be read
  kNoResources,        // no resource directory, or one outside every section
  kNoVersionResource,  // resources, but none of type 16
  kDamagedResource,    // a version resource whose directory or data are broken
  kShortBlock,         // a block shorter than its node header
};

class Observer {
 public:
  Observer() = default;
  Observer(const Observer&) = delete;
  Observer& operator=(const Observer&) = delete;
  Observer(Observer&&) = delete;
  Observer& operator=(Observer&&) = delete;
  virtual ~Observer() = default;

  // --- Win.ini (the Linux profile stand-in)
  // `path` is empty when there is none (no HOME, or too long).
  virtual void WinIniChosen(std::string_view /*path*/, WinIniSource /*source*/) {}
  // `openError` is errno of the failed open (0: it opened); `regular` tells
  // whether what opened is a regular file.
  virtual void WinIniOpened(int /*openError*/, bool /*regular*/, std::uint64_t /*size*/) {}
  // A header line that names the wanted section, its number counted from 1.
  virtual void SectionFound(std::string_view /*line*/, std::uint64_t /*lineNumber*/) {}
  // The key's line, and the value it gives; `hasValue` false for a key line
  // without '=' (which hides the key).
  virtual void KeyFound(std::string_view /*line*/, std::uint64_t /*lineNumber*/,
                        bool /*hasValue*/) {}
  // A profile read's answer: the text given, from the file or the default.
  virtual void ProfileAnswered(std::string_view /*section*/, std::string_view /*key*/,
                               bool /*fromFile*/, std::string_view /*text*/,
                               std::uint32_t /*lastError*/) {}

  // --- Windows names on Linux
  // The name, the Linux path it maps to as written, and errno of opening
  // that path (0: it opened).
  virtual void NameMapped(std::string_view /*name*/, std::string_view /*path*/, int /*openError*/) {
  }
  // One component of a search without regard to case, in `directory`;
  // `entry` is the entry taken (empty when missing).
  virtual void ComponentSearched(std::string_view /*directory*/, std::string_view /*component*/,
                                 std::string_view /*entry*/, ComponentMatch /*match*/) {}
  // The path the search found (empty: none).
  virtual void NameSearched(std::string_view /*path*/) {}
  // A file that is there but was not opened, as it is no regular file (a
  // folder, a FIFO, a device); told before the step that asked for it.
  virtual void FileNotRegular(std::string_view /*path*/, bool /*folder*/) {}

  // --- The file and its version resource
  virtual void WalkStopped(WalkStop /*where*/) {}
  // `languages` resources of type 16 under the chosen name; `wanted` the
  // user's language (0 when it was not asked for).
  virtual void VersionResourceChosen(std::uint64_t /*languages*/, std::uint32_t /*wanted*/,
                                     std::uint32_t /*chosen*/, LanguageChoice /*why*/) {}
  // A call of a Windows version function, or of the module functions on
  // Windows, with its result and the last error it left.
  virtual void FunctionCalled(std::string_view /*function*/, std::string_view /*argument*/,
                              bool /*succeeded*/, std::uint32_t /*lastError*/) {}
  // A VerQueryValueA answer: the block asked, the path, and the value's
  // bytes when found.
  virtual void ValueQueried(const void* /*block*/, std::string_view /*subBlock*/, bool /*found*/,
                            const void* /*value*/, std::uint32_t /*length*/) {}
};

#if defined(GPVI_TRACE)
// The calling thread's observer; null: nothing is told.
inline thread_local Observer* observer = nullptr;

// Installs an observer for the calling thread for as long as it lives.
class ScopedObserver {
 public:
  explicit ScopedObserver(Observer& installed) : previous_(observer) { observer = &installed; }
  ~ScopedObserver() { observer = previous_; }
  ScopedObserver(const ScopedObserver&) = delete;
  ScopedObserver& operator=(const ScopedObserver&) = delete;
  ScopedObserver(ScopedObserver&&) = delete;
  ScopedObserver& operator=(ScopedObserver&&) = delete;

 private:
  Observer* previous_;
};

// Runs `tell` on the observer when there is one. The code observed sees
// no difference: nothing thrown reaches it, and errno and the last error
// are as they were (an observer may look at files itself).
template <typename Tell>
void Report(Tell&& tell) noexcept {
  if (observer == nullptr) return;
  const int savedErrno = errno;
#if defined(_WIN32)
  const DWORD savedLastError = GetLastError();
#endif
  try {
    tell(*observer);
  } catch (...) {
    // A step not told is a gap in the explanation, never a changed answer.
  }
#if defined(_WIN32)
  SetLastError(savedLastError);
#endif
  errno = savedErrno;
}
#else
template <typename Tell>
constexpr void Report(Tell&& /*tell*/) noexcept {}
#endif

}  // namespace gpvi::trace
