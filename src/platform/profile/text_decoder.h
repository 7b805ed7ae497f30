// Turns the bytes of a Win.ini file into the 8-bit text the look-up reads,
// piece by piece: UTF-8 behind its byte-order mark and UTF-16 with a mark
// (FF FE little-endian, FE FF big-endian) are decoded and come out as UTF-8,
// the 8-bit code page here, and a file without a mark passes unchanged.
// UTF-16 without a mark is not recognised, as on Windows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/checked_cursor.h"
#include "platform/text/utf8_encoding.h"

namespace gpvi::profile {

// Sink: bool Feed(ByteView) returning true once it needs nothing more.
template <typename Sink>
class TextDecoder {
 public:
  explicit TextDecoder(Sink& sink) : sink_(sink) {}

  // True once the sink needs nothing more.
  bool Feed(ByteView bytes) {
    if (done_) return true;
    Cursor cursor(bytes);
    while (encoding_ == Encoding::kUnknown && cursor.remaining() > 0) {
      head_[headCount_++] = *cursor.view().U8(cursor.position());
      cursor.Skip(1);
      DecideEncoding(false);
    }
    if (encoding_ == Encoding::kUnknown) return false;
    if (encoding_ == Encoding::kBytes) {
      if (!FlushHead()) return done_;
      if (cursor.remaining() > 0) done_ = sink_.Feed(cursor.rest());
      return done_;
    }
    if (encoding_ == Encoding::kUtf8) {
      while (cursor.remaining() > 0 && !done_) {
        Utf8Byte(*cursor.view().U8(cursor.position()));
        cursor.Skip(1);
      }
      if (!done_) FlushOut();
      return done_;
    }
    while (cursor.remaining() > 0 && !done_) {
      const std::uint8_t byte = *cursor.view().U8(cursor.position());
      cursor.Skip(1);
      if (!haveOdd_) {
        odd_ = byte;
        haveOdd_ = true;
        continue;
      }
      haveOdd_ = false;
      const auto unit = encoding_ == Encoding::kUtf16Le
                            ? static_cast<std::uint16_t>(odd_ | (byte << 8))
                            : static_cast<std::uint16_t>((odd_ << 8) | byte);
      Unit(unit);
    }
    if (!done_) FlushOut();
    return done_;
  }

  // At the end of the bytes: what is still held back goes to the sink.
  void Finish() {
    if (done_) return;
    if (encoding_ == Encoding::kUnknown) DecideEncoding(true);
    if (encoding_ == Encoding::kBytes) {
      FlushHead();
      return;
    }
    // A high surrogate left waiting has no partner, an odd last byte is half
    // a character, and so is a UTF-8 sequence the file cuts short: each
    // becomes U+FFFD, as Wine reads them. (Wine also drops any bytes between
    // a lead and the end of the file that its sequence would have needed;
    // here they were read as what they are.)
    if (pending_ != 0) Emit(0xFFFD);
    pending_ = 0;
    if (high_ != 0) Emit(0xFFFD);
    high_ = 0;
    if (haveOdd_) Emit(0xFFFD);
    haveOdd_ = false;
    FlushOut();
  }

 private:
  enum class Encoding { kUnknown, kBytes, kUtf8, kUtf16Le, kUtf16Be };

  void DecideEncoding(bool atEnd) {
    const auto at = [&](std::size_t i) { return head_[i]; };
    if (headCount_ >= 2 && at(0) == 0xFF && at(1) == 0xFE) {
      encoding_ = Encoding::kUtf16Le;
      headCount_ = 0;
    } else if (headCount_ >= 2 && at(0) == 0xFE && at(1) == 0xFF) {
      encoding_ = Encoding::kUtf16Be;
      headCount_ = 0;
    } else if (headCount_ == 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
      encoding_ = Encoding::kUtf8;
      headCount_ = 0;
    } else if (atEnd || headCount_ == 3 || !CouldBeMark()) {
      encoding_ = Encoding::kBytes;
    }
  }

  [[nodiscard]] bool CouldBeMark() const {
    static constexpr std::array<std::uint8_t, 3> kUtf8Mark{0xEF, 0xBB, 0xBF};
    if (head_[0] == 0xFF || head_[0] == 0xFE) return headCount_ < 2;
    for (std::size_t i = 0; i < headCount_; ++i) {
      if (head_[i] != kUtf8Mark[i]) return false;
    }
    return true;
  }

  // The bytes that were held while the mark was in doubt.
  bool FlushHead() {
    if (headCount_ == 0) return true;
    const std::size_t count = headCount_;
    headCount_ = 0;
    done_ = sink_.Feed(ByteView(head_.data(), count));
    return !done_;
  }

  // One byte of UTF-8. A sequence breaks where Wine's decoder finds it
  // broken, and each broken piece becomes one U+FFFD: a byte that cannot
  // begin a character (a continuation byte, C0, C1, F5 to FF); a lead whose
  // first continuation already shows an overlong form, a surrogate or a
  // value past U+10FFFF (that continuation belongs to the broken piece); a
  // lead whose sequence a byte other than a continuation cuts short (that
  // byte then starts afresh).
  void Utf8Byte(std::uint8_t byte) {
    const bool continuation = (byte & 0xC0U) == 0x80U;
    if (pending_ != 0) {
      if (continuation) {
        const bool first = pending_ + 1U == length_;
        code_ = (code_ << 6U) | (byte & 0x3FU);
        --pending_;
        if (first && FirstContinuationBreaks()) {
          pending_ = 0;
          Emit(0xFFFD);
        } else if (pending_ == 0) {
          Emit(code_);
        }
        return;
      }
      pending_ = 0;
      Emit(0xFFFD);
    }
    if (byte < 0x80U) {
      Emit(byte);
    } else if (byte >= 0xC2U && byte <= 0xDFU) {
      StartSequence(1, byte & 0x1FU);
    } else if (byte >= 0xE0U && byte <= 0xEFU) {
      StartSequence(2, byte & 0x0FU);
    } else if (byte >= 0xF0U && byte <= 0xF4U) {
      StartSequence(3, byte & 0x07U);
    } else {
      Emit(0xFFFD);
    }
  }

  void StartSequence(std::uint8_t continuations, std::uint32_t leadBits) {
    pending_ = continuations;
    length_ = static_cast<std::uint8_t>(continuations + 1U);
    code_ = leadBits;
  }

  // The lead and one continuation hold the top bits of the character.
  [[nodiscard]] bool FirstContinuationBreaks() const {
    if (length_ == 3) return code_ < 0x20U || (code_ >= 0x360U && code_ <= 0x37FU);
    if (length_ == 4) return code_ < 0x10U || code_ > 0x10FU;
    return false;
  }

  void Unit(std::uint16_t unit) {
    if (high_ != 0) {
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        const std::uint32_t code =
            0x10000 + ((static_cast<std::uint32_t>(high_) - 0xD800) << 10) +
            (unit - 0xDC00u);
        high_ = 0;
        Emit(code);
        return;
      }
      high_ = 0;
      Emit(0xFFFD);
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      high_ = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      Emit(0xFFFD);
    } else {
      Emit(unit);
    }
  }

  void Emit(std::uint32_t code) {
    if (outCount_ + 4 > out_.size()) FlushOut();
    if (done_) return;
    const Utf8Bytes encoded = EncodeUtf8(code);
    for (std::size_t i = 0; i < encoded.size; ++i) out_[outCount_++] = encoded.bytes[i];
  }

  void FlushOut() {
    if (outCount_ == 0 || done_) return;
    done_ = sink_.Feed(ByteView(out_.data(), outCount_));
    outCount_ = 0;
  }

  Sink& sink_;
  Encoding encoding_ = Encoding::kUnknown;
  bool done_ = false;
  std::array<std::uint8_t, 3> head_{};
  std::size_t headCount_ = 0;
  bool haveOdd_ = false;
  std::uint8_t odd_ = 0;
  std::uint16_t high_ = 0;
  std::uint8_t pending_ = 0;  // continuation bytes still to come
  std::uint8_t length_ = 0;   // bytes of the sequence under way
  std::uint32_t code_ = 0;
  std::array<std::uint8_t, 4096> out_{};
  std::size_t outCount_ = 0;
};

}  // namespace gpvi::profile
