// The look-up walks the text a line at a time. Lines are found with memchr
// in a bounded buffer that the file is read into (a marked file through
// the decoder), so a file of any size costs the same memory: one buffer
// per read, none per line.
#include "platform/profile/profile_reader.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "platform/profile/text_decoding.h"
#include "platform/text/ascii_case.h"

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
constexpr std::string_view UpToNul(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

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

std::size_t CopyCut(std::string_view text, std::span<char> out) {
  if (out.empty()) return 0;
  const std::size_t count = std::min(text.size(), out.size() - 1);
  std::copy_n(text.begin(), count, out.begin());
  out[count] = '\0';
  return count;
}

// Where the bytes come from: memory, or a file read with pread.
class Source {
 public:
  explicit Source(ByteView memory) : memory_(memory), size_(memory.size()) {}
  Source(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

  // Up to out.size() bytes from `offset`, fewer only at the end; nothing
  // on a read error.
  [[nodiscard]] std::optional<std::size_t> Read(std::uint64_t offset,
                                                std::span<std::uint8_t> out) const {
    if (offset >= size_) return 0;
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), size_ - offset));
    if (fd_ < 0) {
      const auto bytes = memory_.Sub(offset, want);
      if (!bytes) return std::nullopt;
      std::copy_n(bytes->data(), want, out.begin());
      return want;
    }
    std::size_t got = 0;
    while (got < want) {
      const ssize_t n = ::pread(fd_, out.subspan(got).data(), want - got,
                                static_cast<off_t>(offset + got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return std::nullopt;
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    return got;
  }

 private:
  ByteView memory_;
  int fd_ = -1;
  std::uint64_t size_;
};

// Bytes of a marked file taken per read, before they are decoded.
constexpr std::size_t kRawSize = std::size_t{16} * 1024;

// One per read, on the heap (host threads may have small stacks), and not
// zeroed: only bytes read into it are looked at.
struct Buffers {
  std::array<std::uint8_t, kLineLimit + kLongestCharacter> text;
  std::array<std::uint8_t, kRawSize> raw;
};

struct Line {
  std::string_view text;  // without its line end
  bool cut = false;       // only the first kLineLimit bytes of a longer line
};

class LineReader {
 public:
  LineReader(const Source& source, Buffers& buffers)
      : source_(source), text_(buffers.text), raw_(buffers.raw) {}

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
        if (skipping_) {
          skipping_ = false;
          continue;
        }
        // The buffer holds a few bytes more than the limit.
        if (stop - from > kLineLimit) return Line{Text(from, from + kLineLimit), true};
        return Line{Text(from, stop), false};
      }
      if (skipping_) {
        begin_ = end_ = 0;
      } else if (end_ - begin_ >= kLineLimit) {
        const std::size_t from = begin_;
        begin_ = end_;
        skipping_ = true;
        return Line{Text(from, from + kLineLimit), true};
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
        return Line{Text(from, end_), false};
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
        begin_ = start;
        return;
      }
      from = bracket + 1;
    }
    const auto before = std::span(text_).subspan(begin_, end_ - begin_);
    const void* cr = memrchr(before.data(), '\r', before.size());
    const void* lf = memrchr(before.data(), '\n', before.size());
    const void* last = std::max(cr, lf, std::less<>());
    if (last != nullptr) {
      begin_ += static_cast<std::size_t>(static_cast<const std::uint8_t*>(last) - before.data()) + 1;
    }
  }

 private:
  [[nodiscard]] std::string_view Text(std::size_t from, std::size_t to) const {
    const auto bytes = std::span(text_).subspan(from, to - from);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
  }

  // The first `value` in [from, to), or `to`.
  [[nodiscard]] std::size_t Find(std::size_t from, std::size_t to, std::uint8_t value) const {
    const auto range = std::span(text_).subspan(from, to - from);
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
      if (!FillBytes()) return false;
      const Marked marked = DetectEncoding(ByteView(text_.data(), end_));
      if (marked.encoding == Encoding::kBytes) return true;
      // The bytes read behind the mark go through the decoder.
      encoding_ = marked.encoding;
      rawCount_ = std::min(end_ - marked.markSize, raw_.size());
      std::copy_n(text_.begin() + static_cast<std::ptrdiff_t>(marked.markSize), rawCount_,
                  raw_.begin());
      offset_ = marked.markSize + rawCount_;
      end_ = 0;
    }
    return encoding_ == Encoding::kBytes ? FillBytes() : FillDecoded();
  }

  bool FillBytes() {
    const auto got = source_.Read(offset_, std::span(text_).subspan(end_));
    if (!got) failed_ = true;
    if (!got || *got == 0) return false;
    offset_ += *got;
    end_ += *got;
    return true;
  }

  bool FillDecoded() {
    for (;;) {
      if (!sourceDone_ && rawCount_ < raw_.size()) {
        const auto got = source_.Read(offset_, std::span(raw_).subspan(rawCount_));
        if (!got) {
          failed_ = true;
          return false;
        }
        offset_ += *got;
        rawCount_ += *got;
        sourceDone_ = *got == 0;
      }
      const Decoded decoded = Decode(encoding_, ByteView(raw_.data(), rawCount_),
                                     std::span(text_).subspan(end_), sourceDone_);
      std::copy(raw_.begin() + static_cast<std::ptrdiff_t>(decoded.read),
                raw_.begin() + static_cast<std::ptrdiff_t>(rawCount_), raw_.begin());
      rawCount_ -= decoded.read;
      end_ += decoded.written;
      if (decoded.written > 0) return true;
      if (sourceDone_) return false;
    }
  }

  const Source& source_;
  std::span<std::uint8_t> text_;
  std::span<std::uint8_t> raw_;
  bool started_ = false;        // the encoding is known
  Encoding encoding_ = Encoding::kBytes;
  std::uint64_t offset_ = 0;    // the next byte of the source
  std::size_t begin_ = 0;       // the text not yet given out: [begin_, end_)
  std::size_t end_ = 0;
  std::size_t rawCount_ = 0;    // bytes in raw_ not yet decoded
  std::size_t nextCr_ = 0;
  std::size_t nextLf_ = 0;
  bool endsKnown_ = false;      // nextCr_ and nextLf_ hold for this buffer
  bool sourceDone_ = false;     // a marked file's last byte is in raw_
  bool skipping_ = false;       // the rest of a cut line is skipped
  bool failed_ = false;
};

std::optional<std::size_t> LookUp(const Source& source, std::string_view section,
                                  std::string_view key, std::span<char> out) {
  const std::unique_ptr<Buffers> buffers(new (std::nothrow) Buffers);
  if (!buffers) return std::nullopt;
  LineReader lines(source, *buffers);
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
      if (!line->cut && NameIs(text, wantedKey)) return std::nullopt;
      continue;
    }
    if (NameIs(text.substr(0, equals), wantedKey)) {
      return CopyCut(StripQuotes(UpToNul(TrimBlanks(text.substr(equals + 1)))), out);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> ReadValue(ByteView text, std::string_view section,
                                     std::string_view key, std::span<char> out) {
  return LookUp(Source(text), section, key, out);
}

std::optional<std::size_t> ReadValueFromFile(int fd, std::uint64_t size,
                                             std::string_view section,
                                             std::string_view key,
                                             std::span<char> out) {
  return LookUp(Source(fd, size), section, key, out);
}

std::size_t CopyDefaultText(const char* text, std::span<char> out) {
  std::string_view value = text == nullptr ? std::string_view() : text;
  // Only spaces, not tabs, and only at the end: what Windows documents and
  // Wine measures. (Wine keeps one space of an all-space default; Windows
  // documents dropping every trailing blank, which we follow.)
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  return CopyCut(StripQuotes(value), out);
}

}  // namespace gpvi::profile
