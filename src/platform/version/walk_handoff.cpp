// SPDX-License-Identifier: MIT
#include "platform/version/walk_handoff.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gpvi::version {
namespace {

struct Kept {
  bool present = false;
  std::string name;
  // Its capacity stays with the thread, so that after the first query a
  // hand-over allocates nothing.
  std::vector<std::uint8_t> block;
};

// One per thread: a size call on one thread never feeds a data call on another.
thread_local Kept kept;

}  // namespace

// Each function takes the thread's record once: in a loaded library every
// naming of a thread-local variable may cost a call to find it.
void HandOver(std::string_view name, ByteView raw) noexcept {
  Kept& mine = kept;
  mine.present = false;
  try {
    mine.name.assign(name);
    mine.block.assign(raw.data(), raw.data() + raw.size());
    mine.present = true;
  } catch (...) {
    mine.present = false;
  }
}

std::optional<ByteView> HandedOver(std::string_view name) noexcept {
  const Kept& mine = kept;
  if (!mine.present || mine.name != name) return std::nullopt;
  return ByteView(mine.block.data(), mine.block.size());
}

// What was kept can no longer be taken; its room stays for the next hand-over.
void ForgetHandedOver() noexcept { kept.present = false; }

}  // namespace gpvi::version
