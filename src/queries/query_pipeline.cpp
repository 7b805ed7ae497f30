#include "queries/query_pipeline.h"

#include <cstring>

#include "queries/fixed_texts.h"
#include "queries/version_kinds.h"

namespace gpvi {
namespace {

void Extract(const ExportEntry& entry, const FileVersionReader& reader,
             QueryBuffers& buffers) noexcept {
  switch (entry.kind) {
    case ExportKind::StringField:
      // Catalogue keys are literals, so data() is terminated.
      reader.QueryString(entry.versionKey.data(), buffers.value);
      break;
    case ExportKind::Numeric:
      ExtractNumericVersion(reader, buffers.value);
      break;
    case ExportKind::AboutVersion: {
      char fileVersion[kValueCapacity] = {};
      ExtractAboutVersion(reader, buffers.value, fileVersion);
      break;
    }
    case ExportKind::Paste:
    case ExportKind::InstallPath:
      break;
  }
}

}  // namespace

const char* RunVersionQuery(const ExportEntry& entry, QueryBuffers& buffers) noexcept {
  std::memset(buffers.value, 0, sizeof buffers.value);
  std::memset(buffers.path, 0, sizeof buffers.path);
  std::memset(buffers.info, 0, sizeof buffers.info);

  ComposeTargetPath(entry.targetFile.data(), buffers.path);

  FileVersionReader reader;
  if (!reader.Load(buffers.path)) return kNoWinIniEntry;

  Extract(entry, reader, buffers);
  if (buffers.value[0] != '\0') return buffers.value;

  ReadInfoFallback(buffers.info);
  if (std::strcmp(buffers.info, kMissingSettingText) == 0) return kEmptyText;
  return buffers.info;
}

}  // namespace gpvi
