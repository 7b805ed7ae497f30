// Compares a section or key name, arriving one byte at a time, with the name
// asked for, without holding the name: a header or key of any length costs
// the same few words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/profile/blanks.h"

namespace gpvi::profile {

// The name in the file is trimmed at both ends and then ends at its first
// NUL, as a C string would (the trim runs over the whole text, so blanks just
// before a NUL stay in the name). Letters compare without regard to ASCII
// case; inner blanks must be the same bytes.
class NameMatcher {
 public:
  // `wanted` is already trimmed; it must outlive the matcher.
  explicit constexpr NameMatcher(std::string_view wanted) : wanted_(wanted) {}

  constexpr void Reset() { *this = NameMatcher(wanted_); }

  constexpr void Feed(std::uint8_t c) {
    if (frozen_ || failed_) return;
    if (!started_) {
      if (IsBlank(c)) return;
      started_ = true;
    }
    if (c == 0) {
      frozenMatch_ = pendingOk_ && matched_ + pending_ == wanted_.size();
      frozen_ = true;
      return;
    }
    if (IsBlank(c)) {
      // Blanks inside the name must match exactly, but trailing ones are
      // trimmed: keep judging them until we know which they are.
      if (pendingOk_) {
        const std::size_t at = matched_ + pending_;
        pendingOk_ = at < wanted_.size() &&
                     static_cast<std::uint8_t>(wanted_[at]) == c;
      }
      ++pending_;
      return;
    }
    if (!pendingOk_) {
      failed_ = true;
      return;
    }
    matched_ += pending_;
    pending_ = 0;
    if (matched_ < wanted_.size() &&
        FoldAscii(static_cast<std::uint8_t>(wanted_[matched_])) == FoldAscii(c)) {
      ++matched_;
    } else {
      failed_ = true;
    }
  }

  // Whether the bytes fed so far, taken as a whole name, are the one wanted.
  [[nodiscard]] constexpr bool Matches() const {
    if (frozen_) return frozenMatch_;
    return !failed_ && matched_ == wanted_.size();
  }

  // True once no further bytes can make the name match.
  [[nodiscard]] constexpr bool Dead() const {
    return failed_ || (frozen_ && !frozenMatch_);
  }

 private:
  std::string_view wanted_;
  std::size_t matched_ = 0;   // bytes of `wanted_` matched by committed bytes
  std::size_t pending_ = 0;   // blanks since the last non-blank
  bool pendingOk_ = true;     // those blanks equal the next bytes of `wanted_`
  bool started_ = false;      // leading blanks are behind us
  bool failed_ = false;
  bool frozen_ = false;       // a NUL ended the name
  bool frozenMatch_ = false;
};

}  // namespace gpvi::profile
