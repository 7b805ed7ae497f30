/* SPDX-License-Identifier: MIT */
/* Calls the library as a C host: no Win.ini, so every answer is a failure
 * text, and PasteFunc answers from its own list. */
#include <stdio.h>
#include <string.h>

#include "GetPanoVersionInfo.h"

static int passed = 0;
static int failures = 0;

/* Counts one check; returns whether it held. */
static int check(int held) {
  if (held) {
    ++passed;
  } else {
    ++failures;
  }
  return held;
}

static void expect(const char* what, const char* got, const char* wanted) {
  if (!check(got != NULL && strcmp(got, wanted) == 0)) {
    printf("%s: got \"%s\", wanted \"%s\"\n", what, got ? got : "(null)", wanted);
  }
}

int main(void) {
  char output[32];
  expect("TQGetPanoInstallPath", TQGetPanoInstallPath(), "No Win.ini entry found");
  expect("TQGetPanoCompanyName", TQGetPanoCompanyName(), "No Win.ini entry found");
  expect("TQGetForgeK3AboutVersion", TQGetForgeK3AboutVersion(), "No Win.ini entry found");
  check(PasteFunc("tqgetqvfileversion2", output) == 0);
  expect("PasteFunc", output, "tqgetqvfileversion2();");
  printf("%d passed, %d failed\n", passed, failures);
  return failures == 0 ? 0 : 1;
}
