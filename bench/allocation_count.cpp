// SPDX-License-Identifier: MIT
// The executable exports these definitions (ENABLE_EXPORTS), so the library
// and libstdc++ bind their malloc calls here; each counts, then hands the
// request to glibc's own allocator, so free() needs no wrapper.
#include "allocation_count.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Clang reports its sanitizers through __has_feature and GCC through the __SANITIZE_ macros. The
// Clang test is nested because a preprocessor without __has_feature could not parse it inside one
// joint condition.
#define GPVI_BENCH_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define GPVI_BENCH_SANITIZED 1
#endif

namespace gpvi::bench {
namespace {
// Keeps one process-wide count of allocation calls. In an ordinary build the malloc family below
// adds one to it and passes the request on to glibc; in a sanitizer build those wrappers are
// compiled out. A measurement reads the count before and after its work and takes the difference.
// The atomic is constant-initialised, so allocations made before main find it ready.
std::atomic<std::uint64_t> allocations{0};
}  // namespace

#if defined(GPVI_BENCH_SANITIZED)
bool AllocationCountingActive() { return false; }
#else
bool AllocationCountingActive() { return true; }
#endif

std::uint64_t AllocationCount() { return allocations.load(std::memory_order_relaxed); }

void CountAllocation() { allocations.fetch_add(1, std::memory_order_relaxed); }

}  // namespace gpvi::bench

#if !defined(GPVI_BENCH_SANITIZED)
extern "C" {
void* __libc_malloc(std::size_t size) noexcept;
void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
void* __libc_realloc(void* pointer, std::size_t size) noexcept;
void* __libc_memalign(std::size_t alignment, std::size_t size) noexcept;

void* malloc(std::size_t size) noexcept {
  gpvi::bench::CountAllocation();
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
  gpvi::bench::CountAllocation();
  return __libc_calloc(count, size);
}
void* realloc(void* pointer, std::size_t size) noexcept {
  gpvi::bench::CountAllocation();
  return __libc_realloc(pointer, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  gpvi::bench::CountAllocation();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** result, std::size_t alignment, std::size_t size) noexcept {
  // 24 is a multiple of 8 but not a power of two: 24 & 23 is 16, so it is refused. A refused
  // request is not counted, and *result stays untouched.
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  gpvi::bench::CountAllocation();
  void* pointer = __libc_memalign(alignment, size);
  if (pointer == nullptr) return ENOMEM;
  *result = pointer;
  return 0;
}
}
#endif
