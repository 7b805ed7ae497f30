// SPDX-License-Identifier: MIT
#include "library_exports.h"

namespace gpvi::wintest {
namespace {

// void (*)() converts to and from every function pointer type without a
// -Wcast-function-type warning.
template <typename Function>
Function As(FARPROC proc) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(proc));
}

}  // namespace

// Resolves each catalogue entry by name and by ordinal, and reports a mismatch instead of
// throwing. After a failed load it stops early, so callers ask Loaded() first.
LibraryExports::LibraryExports(const std::string& path, TestReport& report)
    : module_(LoadLibraryA(path.c_str())) {
  if (!report.Check(module_ != nullptr, "LoadLibraryA(" + path + ") fails, error " +
                                            std::to_string(GetLastError()))) {
    return;
  }
  for (std::size_t i = 0; i < kExportCount; ++i) {
    const ExportEntry& entry = kExportCatalogue[i];
    const std::string name(entry.name);
    FARPROC byName = GetProcAddress(module_, name.c_str());
    FARPROC byOrdinal =
        GetProcAddress(module_, MAKEINTRESOURCEA(static_cast<WORD>(entry.ordinal)));
    report.Check(byName != nullptr, name + " does not resolve by name");
    report.Check(byName == byOrdinal,
                 name + " and ordinal " + std::to_string(entry.ordinal) + " differ");
    // Stored even when null, so that slots stay in step with the catalogue; Query tests for it.
    functions_[i] = byName;
  }
  // Past the last ordinal there is nothing, and no decorated twin of a name.
  report.Check(GetProcAddress(module_, MAKEINTRESOURCEA(kExportCount + 1)) == nullptr,
               "an export past the last ordinal resolves");
  report.Check(GetProcAddress(module_, "PasteFunc@8") == nullptr &&
                   GetProcAddress(module_, "_PasteFunc@8") == nullptr,
               "a decorated PasteFunc resolves");
}

LibraryExports::~LibraryExports() {
  // Function pointers handed out by QueryAt and Paste must not be called once the DLL is unloaded.
  if (module_ != nullptr) FreeLibrary(module_);
}

const char* LibraryExports::Query(const std::string& name) const {
  // Slot 0 is the paste function, whose signature differs, so its name gives null here as an
  // unknown one does.
  for (std::size_t i = 1; i < kExportCount; ++i) {
    if (kExportCatalogue[i].name == name) {
      return functions_[i] == nullptr ? nullptr : As<QueryFunction>(functions_[i])();
    }
  }
  return nullptr;
}

QueryFunction LibraryExports::QueryAt(int ordinal) const {
  // Ordinal 2 maps to slot 1, and kExportCount to the last slot. Ordinal 1 is refused because
  // Paste serves it. This relies on the catalogue listing its entries in ordinal order.
  if (ordinal < 2 || ordinal > static_cast<int>(kExportCount)) return nullptr;
  return As<QueryFunction>(functions_[static_cast<std::size_t>(ordinal - 1)]);
}

PasteFunction LibraryExports::Paste() const { return As<PasteFunction>(functions_[0]); }

}  // namespace gpvi::wintest
