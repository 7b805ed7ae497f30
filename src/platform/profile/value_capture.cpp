#include "platform/profile/value_capture.h"

#include <algorithm>
#include <cstring>

#include "platform/profile/blanks.h"

namespace gpvi::profile {

namespace {

constexpr bool IsQuote(std::uint8_t c) { return c == '"' || c == '\''; }

}  // namespace

ValueCapture::ValueCapture(std::span<char> out, bool store)
    : out_(out), limit_(out.empty() ? 0 : out.size() - 1), store_(store) {}

void ValueCapture::Put(std::uint64_t rawIndex, std::uint8_t c) {
  // With a leading quote the text is kept from raw byte 1, so that a quoted
  // value still fills the whole buffer once its quotes go.
  const std::uint64_t skip = quoteFirst_ ? 1 : 0;
  if (!store_ || rawIndex < skip) return;
  const std::uint64_t at = rawIndex - skip;
  if (at < limit_) out_[static_cast<std::size_t>(at)] = static_cast<char>(c);
}

void ValueCapture::CommitPending() {
  if (lostBlanks_) store_ = false;
  lostBlanks_ = false;
  const std::uint64_t held = std::min<std::uint64_t>(pending_, kHeldBlanks);
  for (std::uint64_t i = 0; i < held; ++i) {
    Put(length_ + i, held_[static_cast<std::size_t>(i)]);
  }
  length_ += pending_;
  pending_ = 0;
}

void ValueCapture::Feed(std::uint8_t c, std::uint64_t offset) {
  if (ended_) return;
  if (!started_) {
    if (IsBlank(c)) return;
    started_ = true;
    start_ = offset;
    first_ = c;
    quoteFirst_ = IsQuote(c);
  }
  if (c == 0) {
    // The value ends here; blanks before the NUL belong to it.
    if (pending_ > 0) last_ = ' ';
    CommitPending();
    ended_ = true;
    return;
  }
  if (IsBlank(c)) {
    if (pending_ < kHeldBlanks) {
      held_[static_cast<std::size_t>(pending_)] = c;
    } else if (length_ + pending_ - (quoteFirst_ ? 1 : 0) < limit_) {
      lostBlanks_ = true;  // matters only if the run turns out to be inner
    }
    ++pending_;
    return;
  }
  CommitPending();
  Put(length_, c);
  ++length_;
  last_ = c;
}

ValueResult ValueCapture::Finish() {
  ValueResult result;
  const bool quoted = length_ >= 2 && quoteFirst_ && last_ == first_;
  if (quoted) {
    result.count = static_cast<std::size_t>(std::min<std::uint64_t>(length_ - 2, limit_));
    result.copyFrom = start_ + 1;
  } else {
    result.count = static_cast<std::size_t>(std::min<std::uint64_t>(length_, limit_));
    result.copyFrom = start_;
    if (store_ && quoteFirst_ && result.count > 0) {
      // The leading quote stays after all: put it back in front.
      std::memmove(out_.data() + 1, out_.data(), result.count - 1);
      out_[0] = static_cast<char>(first_);
    }
  }
  if (store_) {
    if (!out_.empty()) out_[result.count] = '\0';
    result.written = true;
  }
  return result;
}

}  // namespace gpvi::profile

