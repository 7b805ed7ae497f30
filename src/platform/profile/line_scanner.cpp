#include "platform/profile/line_scanner.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/profile/blanks.h"

namespace gpvi::profile {

namespace {

constexpr std::size_t kUnknown = std::numeric_limits<std::size_t>::max();

// Position of the first `value` in [from, to), or `to`. The range lies
// inside the piece (callers pass positions they got from it); it is checked
// all the same, with plain arithmetic because this runs once per line.
std::size_t Find(ByteView piece, std::size_t from, std::size_t to,
                 std::uint8_t value) {
  if (to > piece.size() || from >= to) return to;
  const void* hit = std::memchr(piece.data() + from, value, to - from);
  if (hit == nullptr) return to;
  return static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) -
                                  piece.data());
}

}  // namespace

LineScanner::LineScanner(std::string_view section, std::string_view key,
                         std::span<char> out)
    : key_(key),
      out_(out),
      header_(section),
      line_(key),
      // The keys above the first header form a section without a name, and
      // only the empty name finds them.
      inSection_(section.empty()) {}

bool LineScanner::Feed(ByteView piece) {
  if (done_) return true;
  // Plain indexing below i < size: this loop runs for every byte.
  const std::uint8_t* data = piece.data();
  const std::size_t size = piece.size();
  nextCr_ = kUnknown;
  nextLf_ = kUnknown;
  std::size_t i = 0;
  while (i < size && !done_) {
    const std::uint8_t c = data[i];
    // A CR anywhere ends the line, even inside a value; CRLF is a line end
    // followed by an empty line, which changes nothing.
    if (c == '\n' || c == '\r') {
      EndLine();
      ++i;
      continue;
    }
    const std::uint64_t offset = base_ + i;
    switch (mode_) {
      case Mode::kLineStart:
        if (IsBlank(c)) {
          ++i;
        } else {
          StartLine(c);
          if (c == '[') {
            if (inSection_) FeedKey(c, offset, false);
            ++i;
          }
        }
        break;
      case Mode::kHeader:
        if (header_.Dead() && (!inSection_ || line_.dead)) {
          i = SkipHeaderRest(piece, i);
        } else {
          FeedHeader(c, offset);
          ++i;
        }
        break;
      case Mode::kKey:
        FeedKey(c, offset, true);
        if (line_.dead) mode_ = Mode::kSkip;
        ++i;
        break;
      case Mode::kSkip:
        i = inSection_ ? LineEnd(piece, i) : SkipToHeader(piece, i);
        break;
    }
  }
  base_ += size;
  return done_;
}

ScanResult LineScanner::Finish() {
  if (!done_) EndLine();
  return result_;
}

void LineScanner::StartLine(std::uint8_t c) {
  if (c == '[') {
    mode_ = Mode::kHeader;
    header_.Reset();
    sawClose_ = false;
    headerMatch_ = false;
  } else {
    mode_ = inSection_ ? Mode::kKey : Mode::kSkip;
  }
  if (inSection_) line_ = KeyLine(key_);
}

void LineScanner::FeedKey(std::uint8_t c, std::uint64_t offset, bool store) {
  if (line_.dead) return;
  if (line_.equals) {
    line_.value.Feed(c, offset);
    return;
  }
  if (c == '=') {
    line_.equals = true;
    if (line_.name.Matches()) {
      line_.value = ValueCapture(out_, store);
    } else {
      line_.dead = true;
    }
    return;
  }
  line_.name.Feed(c);
  if (line_.name.Dead()) line_.dead = true;
}

void LineScanner::FeedHeader(std::uint8_t c, std::uint64_t offset) {
  // Until the line ends we can't tell a header from a key line that happens
  // to begin with '[' (one without any ']'), so both are followed.
  if (inSection_) FeedKey(c, offset, false);
  if (c == ']') {
    sawClose_ = true;
    headerMatch_ = header_.Matches();
  }
  header_.Feed(c);
}

std::size_t LineScanner::SkipHeaderRest(ByteView piece, std::size_t i) {
  // The name can no longer match; all that is left to learn is whether a
  // later ']' makes the line a header (one of another name).
  const std::size_t end = LineEnd(piece, i);
  if (Find(piece, i, end, ']') != end) {
    sawClose_ = true;
    headerMatch_ = false;
  }
  return end;
}

std::size_t LineScanner::SkipToHeader(ByteView piece, std::size_t i) {
  // Outside the wanted section only a line whose first non-blank is '['
  // can matter. Such a '[' is searched for directly, one memchr for many
  // lines, and then checked to open its line: nothing but blanks back to a
  // line end. `i` lies inside a line that no longer matters, so a run of
  // blanks that reaches back to it opens nothing.
  const std::uint8_t* data = piece.data();
  const std::size_t size = piece.size();
  const auto opensLine = [&](std::size_t at) {
    std::size_t k = at;
    while (k > i && IsBlank(data[k - 1]) && !IsLineEnd(data[k - 1])) --k;
    return k > i && IsLineEnd(data[k - 1]);
  };
  for (;;) {
    const std::size_t bracket = Find(piece, i, size, '[');
    if (bracket == size) {
      // The piece may end at the start of a line (blanks after a line end)
      // whose '[' comes in the next piece.
      if (opensLine(size)) mode_ = Mode::kLineStart;
      return size;
    }
    if (opensLine(bracket)) {
      mode_ = Mode::kLineStart;
      return bracket;
    }
    i = bracket + 1;
  }
}

std::size_t LineScanner::LineEnd(ByteView piece, std::size_t i) {
  if (nextCr_ == kUnknown || nextCr_ < i) nextCr_ = Find(piece, i, piece.size(), '\r');
  if (nextLf_ == kUnknown || nextLf_ < i) nextLf_ = Find(piece, i, piece.size(), '\n');
  return std::min(nextCr_, nextLf_);
}

void LineScanner::EndLine() {
  const Mode mode = mode_;
  mode_ = Mode::kLineStart;
  if (mode == Mode::kKey) {
    EndKeyLine();
  } else if (mode == Mode::kHeader) {
    if (!sawClose_) {
      // A '[' without ']' starts no section: it is a key line.
      if (inSection_) EndKeyLine();
    } else if (inSection_) {
      // Only the first section of the wanted name is searched.
      Answer({});
    } else if (headerMatch_) {
      inSection_ = true;
    }
  }
}

void LineScanner::EndKeyLine() {
  if (line_.dead) return;
  if (!line_.equals) {
    // The key without a value: the default, and later lines of the same
    // key stay hidden behind it.
    if (line_.name.Matches()) Answer({});
    return;
  }
  const ValueResult value = line_.value.Finish();
  ScanResult result;
  result.count = value.count;
  result.copyFrom = value.copyFrom;
  result.kind = value.written ? ScanResult::Kind::kWritten
                              : ScanResult::Kind::kCopyLater;
  Answer(result);
}

void LineScanner::Answer(ScanResult result) {
  result_ = result;
  done_ = true;
}

}  // namespace gpvi::profile
