// SPDX-License-Identifier: MIT
// The look-up walks the text a line at a time. Lines are found with memchr
// in a bounded buffer that the file is read into (a marked file through
// the decoder), so a file of any size costs the same memory: one buffer
// per read, none per line.
#include "platform/profile/profile_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "platform/checked_cursor.h"
#include "platform/regular_file.h"
#include "platform/text/ansi_code_page.h"
#include "platform/text/ansi_text.h"
#include "platform/text/ascii_case.h"
#include "platform/text/bounded_text.h"
#include "platform/text/utf8_decoder.h"
#include "platform/text/utf8_encoding.h"
#include "platform/trace.h"

namespace gpvi::profile {
namespace {

// Tab, LF, VT, FF, CR, space and ^Z (the DOS end-of-file mark that old
// editors and CD-ROM copies leave in ini files). The no-break space 0xA0 is
// not one of them: Windows keeps it.
constexpr bool IsBlank(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= 0x09 && byte <= 0x0D) || byte == 0x20 || byte == 0x1A;
}

constexpr bool IsLineEnd(std::uint8_t c) { return c == '\n' || c == '\r'; }

constexpr std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A NUL ends a name or a value; the rest of its line is lost.
constexpr std::string_view UpToNul(std::string_view t) { return t.substr(0, t.find('\0')); }

// Trimmed first, then cut at a NUL: blanks before a NUL stay part of the
// name, as Windows reads "[ S \0x]" (not section "S").
constexpr bool NameIs(std::string_view raw, std::string_view wanted) {
  const std::string_view name = UpToNul(TrimBlanks(raw));
  // Most names are written as they are asked for.
  return name == wanted || EqualIgnoringAsciiCase(name, wanted);
}

// A text at least two bytes long that starts and ends with the same quote
// character loses exactly those two.
constexpr std::string_view StripQuotes(std::string_view text) {
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
      text.back() == text.front()) {
    return text.substr(1, text.size() - 2);
  }
  return text;
}

// `text` into `out`, as much as fits with a terminator.
std::size_t CopyCut(std::string_view text, std::span<char> out) {
  if (out.empty()) return 0;
  const std::size_t count = std::min(text.size(), out.size() - 1);
  std::copy_n(text.begin(), count, out.begin());
  out[count] = '\0';
  return count;
}

// Behind a byte-order mark the text is UTF-8 (EF BB BF) or UTF-16 (FF FE
// little-endian, FE FF big-endian), decoded to UTF-8, the 8-bit code page
// here; without one the lines are read as bytes and each value found is
// decoded by CopyAsUtf8. UTF-16 without a mark is not recognised, as on
// Windows.
enum class Encoding { kBytes, kUtf8, kUtf16Le, kUtf16Be };

constexpr char32_t kReplacement = kReplacementCharacter;
using Character = DecodedCharacter;

// Unpaired surrogates and an odd last byte are U+FFFD each.
Character NextUtf16(ByteView in, bool bigEndian, bool atEnd) {
  const auto unitAt = [&](std::size_t at) {
    const std::uint16_t unit = in.U16(at).value_or(0);  // little-endian
    return char32_t{bigEndian ? static_cast<std::uint16_t>((unit >> 8U) | (unit << 8U)) : unit};
  };
  if (in.size() < 2) return atEnd ? Character{in.size(), kReplacement} : Character{};
  const char32_t unit = unitAt(0);
  if (unit >= 0xDC00 && unit <= 0xDFFF) return {2, kReplacement};
  if (unit < 0xD800 || unit > 0xDBFF) return {2, unit};
  if (in.size() < 4) return atEnd ? Character{2, kReplacement} : Character{};
  const char32_t low = unitAt(2);
  if (low < 0xDC00 || low > 0xDFFF) return {2, kReplacement};
  return {4, 0x10000 + ((unit - 0xD800) << 10U) + (low - 0xDC00)};
}

constexpr std::size_t kLongestCharacter = 4;  // bytes of one in UTF-8
constexpr std::size_t kRawSize = std::size_t{16} * 1024;  // of a marked file per read

// One per read, on the heap (host threads may have small stacks), and not
// zeroed: only bytes read into it are looked at.
struct Buffers {
  std::array<std::uint8_t, kLineLimit + kLongestCharacter> text;
  std::array<std::uint8_t, kRawSize> raw;
};

// For a file of at most kSmallFileLimit bytes, as most Win.ini files are:
// room for all of its text at once, decoded (a byte becomes at most three,
// as U+FFFD), so that no line of it is ever cut and it reads as through
// Buffers. Small enough for any thread's stack. The file's first read asks
// for one byte more than such a file holds, so that one read tells a small
// file (then read whole) from a larger one.
struct SmallBuffers {
  std::array<std::uint8_t, 3 * kSmallFileLimit + kLongestCharacter> text;
  std::array<std::uint8_t, kSmallFileLimit> raw;
};
constexpr std::size_t kFirstRead = kSmallFileLimit + 1;
static_assert(kFirstRead <= sizeof(SmallBuffers::text) && kFirstRead <= kLineLimit);

struct Line {
  std::string_view text;  // without its line end
  bool cut = false;       // only the first kLineLimit bytes of a longer line
};

class LineReader {
 public:
  // `fd` is read with pread from where its first `first` bytes, already read
  // into the start of `text`, end; `atEnd` when they are the whole file.
  LineReader(int fd, std::span<std::uint8_t> text, std::span<std::uint8_t> raw, std::size_t first,
             bool atEnd)
      : fd_(fd), text_(text), raw_(raw), offset_(first), held_(first), atEnd_(atEnd) {}

  // The next line; nothing at the end of the text, or when the file could
  // not be read (a line it cut short is not given).
  std::optional<Line> Next() {
    for (;;) {
      const std::size_t stop = FindLineEnd();
      if (stop < end_) {
        // A CR anywhere ends a line, as an LF does; CRLF is a line end
        // and an empty line, which changes nothing.
        const std::size_t from = begin_;
        begin_ = stop + 1;
        CountLines(from, begin_);
        if (!skipping_) return Give(from, stop);
        skipping_ = false;
        continue;
      }
      if (skipping_) {
        CountLines(begin_, end_);
        begin_ = end_ = 0;
      } else if (end_ - begin_ >= kLineLimit) {
        const std::size_t from = begin_;
        begin_ = end_;
        CountLines(from, end_);
        skipping_ = true;
        return Give(from, end_, true);
      } else {
        std::copy(text_.begin() + static_cast<std::ptrdiff_t>(begin_),
                  text_.begin() + static_cast<std::ptrdiff_t>(end_), text_.begin());
        end_ -= begin_;
        begin_ = 0;
      }
      endsKnown_ = false;
      if (!Fill()) {
        // The last line needs no line end.
        if (failed_ || skipping_ || begin_ == end_) return std::nullopt;
        const std::size_t from = begin_;
        begin_ = end_;
        CountLines(from, end_);
        return Give(from, end_);
      }
    }
  }

  // Outside the wanted section only a line whose first non-blank is '['
  // can matter: skips the lines before the next one that may be such (one
  // memchr over many lines), or all whole lines held when none is.
  void SkipToBracketLine() {
    if (skipping_) return;  // inside a line: Next() finds its end
    for (std::size_t from = begin_;;) {
      const std::size_t bracket = Find(from, end_, '[');
      if (bracket == end_) break;
      std::size_t start = bracket;
      while (start > begin_ && IsBlank(static_cast<char>(text_[start - 1])) &&
             !IsLineEnd(text_[start - 1])) {
        --start;
      }
      if (start == begin_ || IsLineEnd(text_[start - 1])) {
        CountLines(begin_, start);
        begin_ = start;
        return;
      }
      from = bracket + 1;
    }
    std::size_t last = end_;
    while (last > begin_ && !IsLineEnd(text_[last - 1])) --last;
    CountLines(begin_, last);
    begin_ = last;
  }

  // The text is a marked file's, decoded to UTF-8.
  [[nodiscard]] bool Decoded() const { return encoding_ != Encoding::kBytes; }

  // The number of the line Next() gave last, from 1, as an editor counts
  // lines (a CR, an LF or a CRLF ends one). Counted only while a road is
  // written.
  [[nodiscard]] std::uint64_t LineNumber() const { return lineNumber_; }

 private:
  // Counts the line ends in [from, to), the text Next() or a skip passes.
  void CountLines(std::size_t from, std::size_t to) {
    if (counting_) {
      lineNumber_ = linesEnded_ + 1;
      for (const std::uint8_t c : text_.subspan(from, to - from)) {
        if (c == '\r' || (c == '\n' && !afterCr_)) ++linesEnded_;
        afterCr_ = c == '\r';
      }
    }
  }

  // Up to out.size() bytes from offset_, fewer only at the end (after which
  // nothing more is asked of the file); none on a read error, which is noted.
  std::size_t Read(std::span<std::uint8_t> out) {
    if (atEnd_ || failed_ || out.empty()) return 0;
    const auto got = ReadAt(fd_, offset_, out);
    if (!got) {
      failed_ = true;
      return 0;
    }
    atEnd_ = *got < out.size();
    offset_ += *got;
    return *got;
  }

  // The line held in [from, to): its first kLineLimit bytes (the buffer
  // holds a few more), cut when it is longer or `more` of it may follow.
  [[nodiscard]] Line Give(std::size_t from, std::size_t to, bool more = false) const {
    const auto bytes = text_.subspan(from, std::min(to - from, kLineLimit));
    return {{reinterpret_cast<const char*>(bytes.data()), bytes.size()},
            more || to - from > kLineLimit};
  }

  // The first `value` in [from, to), or `to`.
  [[nodiscard]] std::size_t Find(std::size_t from, std::size_t to, std::uint8_t value) const {
    const auto range = text_.subspan(from, to - from);
    const void* hit = std::memchr(range.data(), value, range.size());
    if (hit == nullptr) return to;
    return from + static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - range.data());
  }

  // The first CR or LF of the unread text, or end_. Each is searched for
  // only once the last one found is passed, so that a kind of line end the
  // file does not use costs one search per buffer, not one per line.
  std::size_t FindLineEnd() {
    if (!endsKnown_ || nextLf_ < begin_) nextLf_ = Find(begin_, end_, '\n');
    if (!endsKnown_ || nextCr_ < begin_) nextCr_ = Find(begin_, end_, '\r');
    endsKnown_ = true;
    return std::min(nextCr_, nextLf_);
  }

  // Adds text after end_ (which leaves room for one character); false
  // when no more comes.
  bool Fill() {
    if (!started_) {
      started_ = true;
      end_ = held_;
      if (end_ == 0 && !FillBytes()) return false;
      const ByteView head(text_.data(), end_);
      const auto at = [&](std::size_t i) { return head.U8(i).value_or(0); };
      std::size_t mark = 2;
      if (at(0) == 0xFF && at(1) == 0xFE) {
        encoding_ = Encoding::kUtf16Le;
      } else if (at(0) == 0xFE && at(1) == 0xFF) {
        encoding_ = Encoding::kUtf16Be;
      } else if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
        encoding_ = Encoding::kUtf8;
        mark = 3;
      } else {
        return true;
      }
      // The bytes read behind the mark go through the decoder.
      rawCount_ = std::min(end_ - mark, raw_.size());
      std::copy_n(text_.begin() + static_cast<std::ptrdiff_t>(mark), rawCount_, raw_.begin());
      offset_ = mark + rawCount_;
      end_ = 0;
    }
    return encoding_ == Encoding::kBytes ? FillBytes() : FillDecoded();
  }

  bool FillBytes() {
    const std::size_t got = Read(text_.subspan(end_));
    end_ += got;
    return got > 0;
  }

  bool FillDecoded() {
    for (;;) {
      if (!sourceDone_ && rawCount_ < raw_.size()) {
        const std::size_t got = Read(raw_.subspan(rawCount_));
        if (failed_) return false;
        rawCount_ += got;
        sourceDone_ = got == 0;
      }
      // Whole characters while there is room for one more; the bytes that
      // may begin one wait for the next read unless the file ends there.
      const ByteView raw(raw_.data(), rawCount_);
      const std::size_t before = end_;
      std::size_t read = 0;
      while (read < rawCount_ && text_.size() - end_ >= kLongestCharacter) {
        const ByteView rest = *raw.From(read);
        const Character c = encoding_ == Encoding::kUtf8
                                ? NextUtf8(rest, sourceDone_)
                                : NextUtf16(rest, encoding_ == Encoding::kUtf16Be, sourceDone_);
        if (c.length == 0) break;
        read += c.length;
        const Utf8Bytes bytes = EncodeUtf8(c.code);
        std::copy_n(bytes.bytes.begin(), bytes.size, text_.subspan(end_).begin());
        end_ += bytes.size;
      }
      std::copy(raw_.begin() + static_cast<std::ptrdiff_t>(read),
                raw_.begin() + static_cast<std::ptrdiff_t>(rawCount_), raw_.begin());
      rawCount_ -= read;
      if (end_ > before) return true;
      if (sourceDone_) return false;
    }
  }

  int fd_;
  std::span<std::uint8_t> text_;
  std::span<std::uint8_t> raw_;
  bool started_ = false;        // the encoding is known
  Encoding encoding_ = Encoding::kBytes;
  std::uint64_t offset_ = 0;    // the next byte of the file
  std::size_t begin_ = 0;       // the text not yet given out: [begin_, end_)
  std::size_t end_ = 0;
  std::size_t held_ = 0;        // bytes of the file in text_ before the first Fill
  bool atEnd_ = false;          // a read came back short: the file ends there
  std::size_t rawCount_ = 0;    // bytes in raw_ not yet decoded
  std::size_t nextCr_ = 0;
  std::size_t nextLf_ = 0;
  bool endsKnown_ = false;      // nextCr_ and nextLf_ hold for this buffer
  bool sourceDone_ = false;     // a marked file's last byte is in raw_
  bool skipping_ = false;       // the rest of a cut line is skipped
  bool failed_ = false;
  // The explanation names lines; an answer never needs them.
  const bool counting_ = trace::Recording();
  std::uint64_t lineNumber_ = 0;
  std::uint64_t linesEnded_ = 0;
  bool afterCr_ = false;
};

// Tells the explanation which code page cut or decoded a value, where it
// came from, and the value's bytes when it was decoded.
void TellCodePage(std::string_view raw) {
  trace::Report([&](auto& o) {
    static constexpr std::array<std::string_view, 4> kVariables = {"LC_ALL", "LC_CTYPE", "LANG",
                                                                   ""};
    const auto choice = ansi::ChooseAnsiCodePage();
    o.CodePageUsed(choice.codePage, kVariables.at(static_cast<std::size_t>(choice.source)),
                   choice.locale, choice.installed, raw);
  });
}

// The answer is in UTF-8, the 8-bit code page here, cut where Windows cuts
// it: at `capacity` - 1 bytes of the text in the user's ANSI code page,
// before a character that does not fit whole. `out` holds
// AnsiRoom(capacity) bytes, enough for any such text in UTF-8.
//
// A marked file's text is decoded already, and each of its characters
// counts the bytes Windows writes for it in the code page. A value of a
// file without a mark that is well-formed UTF-8 is taken as it stands and
// counts its own bytes; any other is in the user's ANSI code page, which is
// what a Windows program writes into a Win.ini without a mark: it counts
// its own bytes, cut before a lead byte without its trail, and is decoded
// as Windows decodes it. The value is the unit: it is what one writer put
// there in one go (an installer's WriteINIStr, a user's editor), and a file
// may hold values of both kinds side by side. The whole value decides,
// before it is cut to the buffer, so that the buffer's size never changes
// how it reads.
//
// `lineCut`: the value ends where a line too long to read whole was cut,
// perhaps inside a character; that piece of one is not read.
std::size_t CopyAsUtf8(std::string_view value, bool lineCut, bool decoded, std::size_t capacity,
                       std::span<char> out) {
  if (out.empty() || capacity == 0) return 0;
  const std::size_t limit = capacity - 1;
  // Most values are ASCII: the same in every reading, cut anywhere.
  if (IsAscii(value)) return CopyCut(value.substr(0, limit), out);
  const ByteView bytes(reinterpret_cast<const std::uint8_t*>(value.data()), value.size());
  const auto isContinuation = [&](std::size_t at) {
    const auto byte = bytes.U8(at);
    return byte && (*byte & 0xC0U) == 0x80U;
  };
  std::string_view utf8 = value;
  if (lineCut) {
    for (std::size_t back = 1; back < kLongestCharacter && back <= value.size(); ++back) {
      const std::size_t at = value.size() - back;
      if (isContinuation(at)) continue;  // look further back for its lead
      const std::uint8_t lead = bytes.U8(at).value_or(0);
      const std::size_t length = lead >= 0xF0U ? 4 : lead >= 0xE0U ? 3 : lead >= 0xC0U ? 2 : 1;
      if (length > back) utf8 = value.substr(0, at);
      break;
    }
  }
  std::size_t count = 0;
  if (decoded || IsWellFormedUtf8(utf8)) {
    count = std::min(utf8.size(), limit);
    if (decoded && utf8.size() > limit) {
      // Longer here than the limit, and perhaps not in the code page.
      TellCodePage({});
      count = Utf8Within(ansi::AnsiCodePage(), utf8, limit);
    }
    // Cut at the start of a character, never inside one.
    while (count < utf8.size() && count > 0 && isContinuation(count)) --count;
    std::copy_n(utf8.begin(), count, out.begin());
  } else {
    const unsigned codePage = ansi::AnsiCodePage();
    TellCodePage(value);
    const std::span<char> room = out.first(out.size() - 1);
    if (codePage == ansi::kUtf8CodePage) {
      // Windows decodes what is no UTF-8 to U+FFFD, three bytes in this
      // code page too: the decoded text is what counts, whole characters
      // of it in `limit` bytes.
      count = ansi::DecodeToUtf8(codePage, utf8, room.first(limit)).written;
    } else {
      const bool whole = !lineCut && value.size() <= limit;
      const std::string_view kept =
          whole ? value : value.substr(0, CodePageWithin(codePage, value, limit));
      count = ansi::DecodeToUtf8(codePage, kept, room).written;
    }
  }
  out[count] = '\0';
  return count;
}

// ReadValueFromFile, through the buffers given: `first` bytes of the file
// already in textRoom, the whole file when `atEnd`. The reader is built here, where the look-up runs, so that its state stays
// in registers through the loop over the lines.
std::optional<std::size_t> FindValue(int fd, std::span<std::uint8_t> textRoom,
                                     std::span<std::uint8_t> rawRoom, std::size_t first,
                                     bool atEnd, std::string_view section,
                                     std::string_view key, std::size_t capacity,
                                     std::span<char> out) {
  LineReader lines(fd, textRoom, rawRoom, first, atEnd);
  const std::string_view wantedSection = TrimBlanks(section);
  const std::string_view wantedKey = TrimBlanks(key);
  // The keys above the first header form a section without a name, and
  // only the empty name finds them. It is the first section, so a later
  // "[]" is never searched.
  bool inSection = wantedSection.empty();
  for (;;) {
    if (!inSection) lines.SkipToBracketLine();
    const auto line = lines.Next();
    if (!line) break;
    const std::string_view text = TrimBlanks(line->text);
    if (text.empty()) continue;
    if (text.front() == '[') {
      // A header names the text up to its last ']'; a '[' line without
      // one starts no section and is read as a key line.
      if (const auto close = text.rfind(']'); close != std::string_view::npos) {
        // Only the first section of the wanted name is searched.
        if (inSection) return std::nullopt;
        inSection = NameIs(text.substr(1, close - 1), wantedSection);
        if (inSection) trace::Report([&](auto& o) { o.SectionFound(text, lines.LineNumber()); });
        continue;
      }
    }
    if (!inSection) continue;
    // The name is the text before the first '='. No inline comments: ';',
    // '#' and further '=' stay in the value.
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) {
      // The key without a value: the default, and later lines of the same
      // key stay hidden behind it. A name that runs past the part of a
      // long line that was read names nothing.
      if (!line->cut && NameIs(text, wantedKey)) {
        trace::Report([&](auto& o) { o.KeyFound(text, lines.LineNumber(), false); });
        return std::nullopt;
      }
      continue;
    }
    if (NameIs(text.substr(0, equals), wantedKey)) {
      trace::Report([&](auto& o) { o.KeyFound(text, lines.LineNumber(), true); });
      return CopyAsUtf8(StripQuotes(UpToNul(TrimBlanks(text.substr(equals + 1)))), line->cut,
                        lines.Decoded(), capacity, out);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> ReadValueFromFile(int fd, std::string_view section,
                                             std::string_view key, std::size_t capacity,
                                             std::span<char> out) {
  SmallBuffers small;
  const auto first = ReadAt(fd, 0, std::span(small.text).first(kFirstRead));
  if (!first) return std::nullopt;
  if (*first <= kSmallFileLimit) {
    return FindValue(fd, small.text, small.raw, *first, true, section, key, capacity, out);
  }
  const std::unique_ptr<Buffers> buffers(new (std::nothrow) Buffers);
  if (!buffers) return std::nullopt;
  std::copy_n(small.text.begin(), *first, buffers->text.begin());
  return FindValue(fd, buffers->text, buffers->raw, *first, false, section, key, capacity, out);
}

std::size_t CopyDefaultText(const char* text, std::size_t capacity, std::span<char> out) {
  std::string_view value = text == nullptr ? std::string_view() : text;
  // Only spaces, and only at the end, as Windows documents (Wine keeps one
  // space of an all-space default).
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  value = StripQuotes(value);
  if (capacity == 0) return 0;
  return CopyCut(value.substr(0, WholeCharactersWithin(value, capacity - 1)), out);
}

}  // namespace gpvi::profile
