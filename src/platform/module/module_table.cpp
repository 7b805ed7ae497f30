#include "platform/module/module_table.h"

#include "platform/text/ascii_case.h"

namespace gpvi::module {

ModuleTable& ModuleTable::Instance() {
  // Lives as long as the library: released when a host unloads it.
  static ModuleTable table;
  return table;
}

// A handle is the address of what it stands for; nobody reaches the entry
// through it, it is only compared.
HMODULE ModuleTable::HandleOf(const void* address) {
  return reinterpret_cast<HMODULE>(const_cast<void*>(address));
}

const ModuleTable::Entry* ModuleTable::FindLocked(std::string_view name) const {
  for (const Entry& entry : entries_) {
    if (EqualIgnoringAsciiCase(entry.name, name)) return &entry;
  }
  return nullptr;
}

HMODULE ModuleTable::Find(std::string_view name) const {
  const std::lock_guard lock(mutex_);
  const Entry* entry = FindLocked(name);
  return entry == nullptr ? nullptr : HandleOf(entry);
}

HMODULE ModuleTable::Add(std::string_view name, std::string path) {
  const std::lock_guard lock(mutex_);
  if (const Entry* existing = FindLocked(name)) {
    return HandleOf(existing);
  }
  return HandleOf(
      &entries_.emplace_back(Entry{std::string(name), std::move(path)}));
}

std::optional<std::string> ModuleTable::PathOf(HMODULE handle) const {
  if (handle == nullptr) return std::nullopt;
  const std::lock_guard lock(mutex_);
  for (const Entry& entry : entries_) {
    if (HandleOf(&entry) == handle) return entry.path;
  }
  return std::nullopt;
}

HMODULE ModuleTable::Executable() const {
  return HandleOf(&executableTag_);
}

std::size_t ModuleTable::size() const {
  const std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace gpvi::module
