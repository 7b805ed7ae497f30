// SPDX-License-Identifier: MIT
#include "support/stack_depth.h"

#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace gpvi::test {
namespace {

constexpr unsigned char kPaint = 0xA5;

// The paint and the scan read and write the stack below the caller's frames
// as plain bytes, so no sanitizer may take them for the frames of others
// (the GNU spelling, which GCC and clang both take).
#define GPVI_STACK_PAINTER __attribute__((noinline, no_sanitize("address", "thread")))

// Paints `bytes` below this frame and gives their lowest address. The area
// is left when this returns, so the call that follows runs over it.
GPVI_STACK_PAINTER
std::uintptr_t Paint(std::size_t bytes) {
  // alloca probes each page as it goes, so a Windows stack is committed down
  // to the bottom of the area.
  auto* area = static_cast<volatile unsigned char*>(__builtin_alloca(bytes));
  for (std::size_t at = bytes; at > 0; --at) area[at - 1] = kPaint;
  return reinterpret_cast<std::uintptr_t>(area);
}

// The lowest address from `low` up that no longer holds the paint.
GPVI_STACK_PAINTER
std::uintptr_t LowestTouched(std::uintptr_t low, std::size_t bytes) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the address Paint gave
  const auto* area = reinterpret_cast<const volatile unsigned char*>(low);
  std::size_t at = 0;
  while (at < bytes && area[at] == kPaint) ++at;
  return low + at;
}

}  // namespace

GPVI_STACK_PAINTER
std::size_t StackBytesOfCall(void (*call)(void*), void* context, std::size_t painted) {
  // Where this frame ends, as near as C++ can tell: the call's frames start
  // right below it.
  volatile unsigned char mark = 0;
  const auto top = reinterpret_cast<std::uintptr_t>(&mark);
  const std::uintptr_t low = Paint(painted);
  call(context);
  const std::uintptr_t touched = LowestTouched(low, painted);
  return touched < top ? top - touched : 0;
}

#if defined(_WIN32)
namespace {
struct Start {
  void (*call)(void*);
  void* context;
};
DWORD WINAPI RunStart(LPVOID parameter) {
  const auto* start = static_cast<const Start*>(parameter);
  start->call(start->context);
  return 0;
}
}  // namespace

bool RunOnThread(std::size_t stackBytes, void (*call)(void*), void* context) {
  Start start{call, context};
  HANDLE thread = CreateThread(nullptr, stackBytes, RunStart, &start,
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) return false;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return true;
}
#else
bool RunOnThread(std::size_t stackBytes, void (*call)(void*), void* context) {
  struct Start {
    void (*call)(void*);
    void* context;
  } start{call, context};
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_t thread{};
  const bool made =
      pthread_attr_setstacksize(&attributes, stackBytes) == 0 &&
      pthread_create(
          &thread, &attributes,
          [](void* parameter) -> void* {
            const auto* given = static_cast<const Start*>(parameter);
            given->call(given->context);
            return nullptr;
          },
          &start) == 0;
  pthread_attr_destroy(&attributes);
  return made && pthread_join(thread, nullptr) == 0;
}
#endif

}  // namespace gpvi::test
