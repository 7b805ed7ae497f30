/* SPDX-License-Identifier: MIT */
/* A host linked against the installed library (no dlopen), built with
 * pkg-config and with find_package by the install tests. */
#include <GetPanoVersionInfo.h>
#include <stdio.h>

int main(void) {
  char call[64] = "";
  PasteFunc("tqgetqvfileversion2", call);
  printf("%s|%s|%s\n", TQGetPanoInstallPath(), TQGetQVFileVersion2(), call);
  return 0;
}
