// SPDX-License-Identifier: MIT
// What LeakSanitizer is told to leave out of the text tests' report: glibc's
// newlocale makes a search path of LOCPATH on every call and never frees it
// (setlocale does), and these tests name their own locales in LOCPATH. The
// sanitizer's runtime looks the function up, so it is exported.

// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:__argz_add_sep\nleak:__argz_create_sep\n";
}
