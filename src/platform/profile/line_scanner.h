// Finds one key of one section in Win.ini text fed in pieces of any size,
// holding no line: only the state of the line being read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/checked_cursor.h"
#include "platform/profile/name_matcher.h"
#include "platform/profile/value_capture.h"

namespace gpvi::profile {

struct ScanResult {
  enum class Kind {
    kMissing,    // no value: the caller gives the default text
    kWritten,    // the value and its terminator are in the buffer
    kCopyLater,  // the value is `count` bytes at stream offset `copyFrom`
  };
  Kind kind = Kind::kMissing;
  std::size_t count = 0;
  std::uint64_t copyFrom = 0;
};

class LineScanner {
 public:
  // `section` and `key` are already trimmed and must outlive the scanner.
  LineScanner(std::string_view section, std::string_view key,
              std::span<char> out);

  // The next piece of the decoded text; true once the answer is known, after
  // which no more is needed.
  bool Feed(ByteView piece);

  // At the end of the text (a last line without a line end counts).
  ScanResult Finish();

 private:
  enum class Mode {
    kLineStart,  // leading blanks
    kHeader,     // a line that began with '['
    kKey,        // a key line in the wanted section
    kSkip,       // nothing more on this line can matter
  };

  // One key line: the name up to the first '=', then the value.
  struct KeyLine {
    explicit KeyLine(std::string_view key) : name(key) {}
    NameMatcher name;
    bool equals = false;
    bool dead = false;
    ValueCapture value{{}, false};
  };

  void StartLine(std::uint8_t c);
  void FeedKey(std::uint8_t c, std::uint64_t offset, bool store);
  void FeedHeader(std::uint8_t c, std::uint64_t offset);
  std::size_t SkipHeaderRest(ByteView piece, std::size_t i);
  std::size_t SkipToHeader(ByteView piece, std::size_t i);
  std::size_t LineEnd(ByteView piece, std::size_t i);
  void EndLine();
  void EndKeyLine();
  void Answer(ScanResult result);

  std::string_view key_;
  std::span<char> out_;
  NameMatcher header_;
  KeyLine line_;
  Mode mode_ = Mode::kLineStart;
  bool inSection_ = false;    // inside the first section of the wanted name
  bool done_ = false;
  bool sawClose_ = false;     // this '[' line holds a ']'
  bool headerMatch_ = false;  // the name up to its last ']' is the wanted one
  std::uint64_t base_ = 0;    // stream offset of the current piece
  // Where the next CR and LF of the current piece lie (from a search that
  // started at or before the current byte), so that skipping lines costs one
  // pass over the bytes even when one kind of line end never occurs.
  std::size_t nextCr_ = 0;
  std::size_t nextLf_ = 0;
  ScanResult result_;
};

}  // namespace gpvi::profile
