// SPDX-License-Identifier: MIT
// How much of its caller's stack a call takes. The stack below the caller is
// painted with a pattern first; after the call, the lowest byte that no
// longer holds the pattern shows how deep the call went. Built for Linux and
// for the Windows hosts alike: the paint is laid by the thread itself, as
// deep as asked, so it works on any thread with that much room and on
// Windows, where a stack's pages are committed only as they are reached.
#pragma once

#include <cstddef>
#include <type_traits>

namespace gpvi::test {

// What is painted unless asked otherwise: far more than any call here takes,
// and well within the stack of a main thread or of a thread made with a
// stack of a few hundred KiB.
inline constexpr std::size_t kPaintedStackBytes = std::size_t{128} * 1024;

// The bytes of the stack that `call(context)` used below the point it was
// called from (its return address and everything under it). A call that
// used all `painted` bytes reads as `painted`.
std::size_t StackBytesOfCall(void (*call)(void*), void* context,
                             std::size_t painted = kPaintedStackBytes);

// The same for any callable.
template <typename Call>
std::size_t StackBytesOf(Call&& call, std::size_t painted = kPaintedStackBytes) {
  using Callable = std::remove_reference_t<Call>;
  return StackBytesOfCall([](void* context) { (*static_cast<Callable*>(context))(); }, &call,
                          painted);
}

// Runs `call(context)` on a new thread whose stack is `stackBytes` as the
// system counts a thread's stack size (pthread_attr_setstacksize, or
// CreateThread's reservation), with the system's guard page below it, so
// that running out is a crash; waits for it to end. False when no such
// thread could be made.
bool RunOnThread(std::size_t stackBytes, void (*call)(void*), void* context);

template <typename Call>
bool RunOnThreadWith(std::size_t stackBytes, Call&& call) {
  using Callable = std::remove_reference_t<Call>;
  return RunOnThread(stackBytes, [](void* context) { (*static_cast<Callable*>(context))(); },
                     &call);
}

}  // namespace gpvi::test
