/* SPDX-License-Identifier: MIT */
/* A host as a user of the library writes one: linked against it (through
 * the installed CMake package, pkg-config, or the source tree taken into a
 * parent project), it writes a Win.ini into the folder it is given, points
 * the library at it with WININI and checks what three exports answer.
 *   host FOLDER */
#define _POSIX_C_SOURCE 200112L
#include <GetPanoVersionInfo.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char kInstallDirectory[] = "C:\\Users\\Public\\Quorvel Suite";

static int expect(const char* what, const char* got, const char* wanted) {
  if (got != NULL && strcmp(got, wanted) == 0) return 1;
  fprintf(stderr, "host: %s answered \"%s\", wanted \"%s\"\n", what, got ? got : "(null)", wanted);
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: host FOLDER\n");
    return 2;
  }
  char path[4096];
  if (snprintf(path, sizeof path, "%s/win.ini", argv[1]) >= (int)sizeof path) return 2;
  FILE* ini = fopen(path, "w");
  if (ini == NULL) {
    perror(path);
    return 2;
  }
  fprintf(ini, "[Quorvel Install]\r\nInstallDirectory=%s\r\n", kInstallDirectory);
  if (fclose(ini) != 0 || setenv("WININI", path, 1) != 0) return 2;

  int held = expect("TQGetPanoInstallPath", TQGetPanoInstallPath(), kInstallDirectory);
  /* The folder holds no Pano.exe: the failure text, not a crash. */
  held &= expect("TQGetPanoCompanyName", TQGetPanoCompanyName(), "No Win.ini entry found");
  char call[64] = "";
  held &= PasteFunc("tqgetqvfileversion2", call) == 0;
  held &= expect("PasteFunc", call, "tqgetqvfileversion2();");
  if (!held) return 1;
  printf("host: %s\n", TQGetPanoInstallPath());
  return 0;
}
