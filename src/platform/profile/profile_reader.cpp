#include "platform/profile/profile_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <new>

#include "platform/profile/blanks.h"
#include "platform/profile/line_scanner.h"
#include "platform/profile/text_decoder.h"

namespace gpvi::profile {

namespace {

// Large enough that a big file costs few system calls, small enough to be
// nothing beside the host's memory. One per call, never per line.
constexpr std::size_t kChunkSize = std::size_t{64} * 1024;

// The second pass, for the rare value that could not go straight into the
// buffer: copies `count` bytes of the decoded text from `from`.
class RangeCopier {
 public:
  RangeCopier(std::uint64_t from, std::size_t count, std::span<char> out)
      : from_(from), count_(count), out_(out) {}

  bool Feed(ByteView piece) {
    const std::uint64_t begin = base_;
    base_ += piece.size();
    const std::uint64_t end = from_ + count_;
    if (base_ <= from_ || begin >= end) return begin >= end;
    const std::uint64_t lo = begin > from_ ? begin : from_;
    const std::uint64_t hi = base_ < end ? base_ : end;
    for (std::uint64_t at = lo; at < hi; ++at) {
      out_[static_cast<std::size_t>(at - from_)] =
          static_cast<char>(*piece.U8(at - begin));
    }
    copied_ += static_cast<std::size_t>(hi - lo);
    return base_ >= end;
  }

  // The text and its terminator, or false when the text came out shorter
  // than the first pass measured (the source changed under us).
  bool Finish() {
    if (copied_ != count_) return false;
    out_[count_] = '\0';
    return true;
  }

 private:
  std::uint64_t from_;
  std::size_t count_;
  std::span<char> out_;
  std::uint64_t base_ = 0;
  std::size_t copied_ = 0;
};

// A source is a callable that runs a sink over the whole text: it returns
// false when the text could not be read to the end it needed.
template <typename Source>
std::optional<std::size_t> Look(Source&& source, std::string_view section,
                                std::string_view key, std::span<char> out) {
  const std::string_view wantedSection = TrimBlanks(section);
  const std::string_view wantedKey = TrimBlanks(key);
  LineScanner scanner(wantedSection, wantedKey, out);
  if (!source(scanner)) return std::nullopt;
  const ScanResult found = scanner.Finish();
  switch (found.kind) {
    case ScanResult::Kind::kMissing:
      return std::nullopt;
    case ScanResult::Kind::kWritten:
      return found.count;
    case ScanResult::Kind::kCopyLater:
      break;
  }
  if (out.empty()) return 0;
  RangeCopier copier(found.copyFrom, found.count, out);
  if (found.count > 0 && !source(copier)) return std::nullopt;
  if (!copier.Finish()) return std::nullopt;
  return found.count;
}

}  // namespace

std::optional<std::size_t> ReadValue(ByteView text, std::string_view section,
                                     std::string_view key, std::span<char> out,
                                     std::size_t pieceSize) {
  const auto source = [&](auto& sink) {
    TextDecoder decoder(sink);
    const std::size_t step = pieceSize == 0 ? text.size() : pieceSize;
    for (std::size_t at = 0; at < text.size(); at += step) {
      if (decoder.Feed(text.From(at)->Clamp(step))) return true;
    }
    decoder.Finish();
    return true;
  };
  return Look(source, section, key, out);
}

std::optional<std::size_t> ReadValueFromFile(int fd, std::uint64_t size,
                                             std::string_view section,
                                             std::string_view key,
                                             std::span<char> out) {
  // Cache-line aligned: the kernel copies into an unaligned destination
  // several times slower on these machines, which dominates long files.
  struct alignas(64) Chunk {
    std::uint8_t bytes[kChunkSize];  // NOLINT(modernize-avoid-c-arrays)
  };
  const std::unique_ptr<Chunk> chunkStorage(new (std::nothrow) Chunk);
  if (!chunkStorage) return std::nullopt;
  std::uint8_t* const chunk = chunkStorage->bytes;
  const auto source = [&](auto& sink) {
    TextDecoder decoder(sink);
    std::uint64_t offset = 0;
    while (offset < size) {
      const std::uint64_t left = size - offset;
      const std::size_t want = left < kChunkSize ? static_cast<std::size_t>(left) : kChunkSize;
      const ssize_t got = pread(fd, chunk, want, static_cast<off_t>(offset));
      if (got < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (got == 0) break;
      offset += static_cast<std::uint64_t>(got);
      if (decoder.Feed(ByteView(chunk, static_cast<std::size_t>(got)))) {
        return true;
      }
    }
    decoder.Finish();
    return true;
  };
  return Look(source, section, key, out);
}

}  // namespace gpvi::profile
