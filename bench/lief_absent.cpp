// SPDX-License-Identifier: MIT
#include "lief_peer.h"

namespace gpvi::bench {

bool LiefAvailable() { return false; }

std::string LiefVersionString(const std::string& /*path*/, const std::u16string& /*key*/) {
  return {};
}

}  // namespace gpvi::bench
