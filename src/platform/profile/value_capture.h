// Takes the value of the matching key as it streams past, straight into the
// caller's buffer, keeping only what the result can hold.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace gpvi::profile {

// The value, as the profile functions deliver it: trimmed at both ends, then
// ended at its first NUL, then stripped of one pair of enclosing quotes (the
// same quote character first and last, at least two bytes), then cut to
// capacity - 1 bytes.
struct ValueResult {
  std::size_t count = 0;        // bytes of the result
  bool written = false;         // the result and its terminator are in `out`
  std::uint64_t copyFrom = 0;   // otherwise: stream offset of its first byte
};

class ValueCapture {
 public:
  // `store` false only measures: the caller copies the bytes later.
  ValueCapture(std::span<char> out, bool store);

  // Every byte after the '=' up to the end of the line; `offset` is the
  // byte's position in the decoded text.
  void Feed(std::uint8_t c, std::uint64_t offset);

  [[nodiscard]] ValueResult Finish();

 private:
  void Put(std::uint64_t rawIndex, std::uint8_t c);
  void CommitPending();

  // Blanks are held back until a later byte shows they are inside the value,
  // so that no byte lands past the final terminator. An inner run longer
  // than this, inside the part that fits, switches to measuring (a second
  // pass then copies).
  static constexpr std::size_t kHeldBlanks = 64;

  std::span<char> out_;
  std::size_t limit_;           // capacity - 1: bytes of text the buffer holds
  bool store_;
  bool started_ = false;        // leading blanks are behind us
  bool ended_ = false;          // a NUL ended the value
  bool quoteFirst_ = false;     // raw byte 0 is a quote: stored from byte 1
  std::uint8_t first_ = 0;
  std::uint8_t last_ = 0;       // last byte of the value so far
  std::uint64_t start_ = 0;     // stream offset of raw byte 0
  std::uint64_t length_ = 0;    // value bytes so far, trailing blanks excluded
  std::uint64_t pending_ = 0;   // blanks after them
  bool lostBlanks_ = false;     // some of them, which would fit, weren't held
  std::array<std::uint8_t, kHeldBlanks> held_{};
};

}  // namespace gpvi::profile
