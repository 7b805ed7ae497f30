// The modules this process has "loaded": names recorded with the file each
// denotes, for the whole life of the process. Safe to use from any thread.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32_types.h"

namespace gpvi::module {

class ModuleTable {
 public:
  // The one table of the process, from the first call until the library
  // is unloaded.
  static ModuleTable& Instance();

  // The handle recorded for `name`, compared without regard to ASCII letter
  // case; null when there is none.
  [[nodiscard]] HMODULE Find(std::string_view name) const;

  // Records `name` → `path` unless the name is there already, and returns
  // the name's handle either way. Handles stay valid for the process's life.
  HMODULE Add(std::string_view name, std::string path);

  // The path recorded for `handle`; nothing for a handle this table did not
  // give out (it is compared, never followed).
  [[nodiscard]] std::optional<std::string> PathOf(HMODULE handle) const;

  // The handle that stands for the host's executable. It has no entry.
  [[nodiscard]] HMODULE Executable() const;

  [[nodiscard]] std::size_t size() const;

  ModuleTable(const ModuleTable&) = delete;
  ModuleTable& operator=(const ModuleTable&) = delete;

 private:
  ModuleTable() = default;
  ~ModuleTable() = default;

  struct Entry {
    std::string name;
    std::string path;
  };

  static HMODULE HandleOf(const void* address);
  [[nodiscard]] const Entry* FindLocked(std::string_view name) const;

  mutable std::mutex mutex_;
  // A deque never moves its elements on push_back: handles point at them.
  std::deque<Entry> entries_;
  char executableTag_ = 0;
};

}  // namespace gpvi::module
