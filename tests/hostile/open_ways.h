// SPDX-License-Identifier: MIT
// The two ways a file is opened, so that a table runs under both: refused
// at open by the kernel where it can (openat2 with its regular-only flag),
// or opened, then looked at with fstat, where it cannot (kernels before
// 7.2, or a seccomp filter that forbids openat2). Header only: the bench
// takes the second way too.
#pragma once

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/regular_file.h"

namespace gpvi::test {

enum class OpenWay { kRefusedAtOpen, kOpenThenFstat };
inline constexpr OpenWay kOpenWays[] = {OpenWay::kRefusedAtOpen, OpenWay::kOpenThenFstat};

inline std::string OpenWayName(OpenWay way) {
  return way == OpenWay::kRefusedAtOpen ? "RefusedAtOpen" : "OpenThenFstat";
}

// Makes openat2 fail with `error` in this process and its children from
// now on, as a kernel without the call (ENOSYS), one that does not know
// the flag (EINVAL) or a seccomp filter that forbids the call (EPERM)
// makes it fail; for a forked child, as nothing undoes it. The filter
// looks at the call's number only, which holds for the process's own ABI.
inline bool DenyOpenat2(int error) {
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
      BPF_STMT(BPF_RET | BPF_K,
               SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// Takes `way` for the stand-ins linked into this program, until destroyed.
// On a kernel that cannot refuse at open both ways are the second one.
class ScopedOpenWay {
 public:
  explicit ScopedOpenWay(OpenWay way) {
    UseOpenThenFstatForTesting(way == OpenWay::kOpenThenFstat);
  }
  ~ScopedOpenWay() { UseOpenThenFstatForTesting(false); }
  ScopedOpenWay(const ScopedOpenWay&) = delete;
  ScopedOpenWay& operator=(const ScopedOpenWay&) = delete;
  ScopedOpenWay(ScopedOpenWay&&) = delete;
  ScopedOpenWay& operator=(ScopedOpenWay&&) = delete;
};

// Takes `way` in a forked child for everything it runs, the loaded library
// included: the second way through the filter, so that the library finds
// out by itself that openat2 is not to be had.
inline bool TakeOpenWayInChild(OpenWay way) {
  return way == OpenWay::kRefusedAtOpen || DenyOpenat2(ENOSYS);
}

}  // namespace gpvi::test
