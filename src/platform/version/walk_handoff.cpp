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

void HandOver(std::string_view name, ByteView raw) noexcept {
  ForgetHandedOver();
  try {
    kept.name.assign(name);
    kept.block.assign(raw.data(), raw.data() + raw.size());
    kept.present = true;
  } catch (...) {
    ForgetHandedOver();
  }
}

std::optional<ByteView> HandedOver(std::string_view name) noexcept {
  if (!kept.present || kept.name != name) return std::nullopt;
  return ByteView(kept.block.data(), kept.block.size());
}

void ForgetHandedOver() noexcept {
  kept.present = false;
  kept.name.clear();
  kept.block.clear();
}

}  // namespace gpvi::version
