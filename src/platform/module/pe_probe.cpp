/*
 * Runs the version code's PE locator over the file, keeping only whether a signature was found.
 */
#include "platform/module/pe_probe.h"

#include "platform/regular_file.h"
#include "platform/version/byte_source.h"
#include "platform/version/pe_locator.h"

namespace gpvi::module {

bool IsPeImageFile(const std::string& path) {
  const RegularFile file(path.c_str());
  const auto size = file.size();
  // Only a missing size stops here; a size of zero still reaches the locator.
  if (!size) return false;
  version::FileSource source(file.fd(), *size);
  return version::LocatePeSignature(source).has_value();
}

}  // namespace gpvi::module
