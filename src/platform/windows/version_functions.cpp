// SPDX-License-Identifier: MIT
// Windows: the three version functions the reader calls, taken from the
// system's own version.dll at first use instead of through an import.
//
// version.dll is not one of the DLLs Windows always takes from its own
// folder, so an import of it would be looked for in the host program's
// folder first: a version.dll planted there would be loaded into the host,
// and its code run, the moment this DLL loads. Loading it ourselves, from
// the system folder only, leaves the DLL importing nothing but KERNEL32 and
// msvcrt, which no folder can stand in for.
//
// The reader calls GetFileVersionInfoSizeA, GetFileVersionInfoA and
// VerQueryValueA by those names; the definitions below are what they bind
// to, and each hands its arguments unchanged to the system's function. The
// one thing added is a check of the block's root length between reading the
// block and querying it (DataReadable, below).
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "platform/checked_cursor.h"
#include "platform/trace.h"

namespace {

using SizeFunction = DWORD(WINAPI*)(LPCSTR, LPDWORD);
using InfoFunction = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID);
using QueryFunction = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);

struct SystemVersionFunctions {
  SizeFunction size = nullptr;
  InfoFunction info = nullptr;
  QueryFunction query = nullptr;
};

// Written once, inside the one-time initialisation below, and only read
// after it: InitOnceExecuteOnce orders the writes before every reader.
SystemVersionFunctions systemFunctions;
INIT_ONCE loadOnce = INIT_ONCE_STATIC_INIT;

constexpr char kVersionDll[] = "version.dll";

// The full path to the system folder's copy, by itself, keeps every other
// folder out of the search. A bare "version.dll" would not do even with
// LOAD_LIBRARY_SEARCH_SYSTEM32: a module of that name already in the
// process (a host's own import of a planted copy, say) is handed back for
// it whatever the flags, where a full path loads the system's file
// (measured under Wine: planted_control.cpp).
HMODULE LoadSystemVersionDll() {
  char path[MAX_PATH];
  const UINT length = GetSystemDirectoryA(path, MAX_PATH);
  // The folder, a backslash, the name and the terminator must all fit.
  if (length == 0 || length > MAX_PATH - 1 - sizeof kVersionDll) return nullptr;
  path[length] = '\\';
  std::memcpy(path + length + 1, kVersionDll, sizeof kVersionDll);
  // version.dll's own imports come from the system folder too: with
  // LOAD_LIBRARY_SEARCH_SYSTEM32 where Windows knows it (the update that
  // added it also added AddDllDirectory), otherwise with the altered search
  // order, which looks beside version.dll first.
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  const bool searchFlags =
      kernel != nullptr && GetProcAddress(kernel, "AddDllDirectory") != nullptr;
  return LoadLibraryExA(path, nullptr,
                        searchFlags ? LOAD_LIBRARY_SEARCH_SYSTEM32 : LOAD_WITH_ALTERED_SEARCH_PATH);
}

template <typename Function>
Function Resolve(HMODULE module, const char* name) {
  const FARPROC address = GetProcAddress(module, name);
  Function function = nullptr;
  static_assert(sizeof function == sizeof address);
  std::memcpy(&function, &address, sizeof function);
  return function;
}

BOOL CALLBACK LoadSystemVersionFunctions(PINIT_ONCE /*once*/, PVOID /*parameter*/,
                                         PVOID* /*context*/) {
  // Stays loaded for the life of the process: the pointers must stay valid.
  HMODULE module = LoadSystemVersionDll();
  if (module == nullptr) return TRUE;
  SystemVersionFunctions functions{
      Resolve<SizeFunction>(module, "GetFileVersionInfoSizeA"),
      Resolve<InfoFunction>(module, "GetFileVersionInfoA"),
      Resolve<QueryFunction>(module, "VerQueryValueA")};
  // All three or none: a half-found set would answer some steps and not others.
  if (functions.size != nullptr && functions.info != nullptr && functions.query != nullptr) {
    systemFunctions = functions;
  }
  // A failure is remembered as well: the load is tried once per process,
  // and without the functions every version query fails as a file without
  // version data does.
  return TRUE;
}

const SystemVersionFunctions& Functions() {
  InitOnceExecuteOnce(&loadOnce, LoadSystemVersionFunctions, nullptr, nullptr);
  return systemFunctions;
}

// Whether VerQueryValueA may work on the block just read: it takes the root
// node's wLength as the size of the data, and writes its 8-bit copies of the
// texts after that many bytes, so 2 x wLength + 4 bytes must lie inside the
// buffer (GetFileVersionInfoSizeA asks that much for data wLength long). A
// wLength shorter than a node header holds no node at all.
bool DataReadable(const void* data, DWORD length) {
  constexpr std::uint32_t kNodeHeader = 6;
  const gpvi::ByteView block(static_cast<const std::uint8_t*>(data), length);
  const std::uint32_t rootLength = block.U16(0).value_or(0);
  using gpvi::trace::WalkStop;
  WalkStop stop = WalkStop::kShortBlock;
  if (rootLength >= kNodeHeader) {
    // At most 2 x 0xFFFF + 4: no wrap.
    if (2 * rootLength + 4 <= length) return true;
    stop = WalkStop::kBlockPastData;
  }
  gpvi::trace::Report([&](auto& o) { o.WalkStopped(stop); });
  return false;
}

// Tells the call and the last error the system's function left.
template <typename Result>
Result Told(const char* function, LPCSTR fileName, Result result) {
  gpvi::trace::Report([&](auto& o) {
    o.FunctionCalled(function, fileName != nullptr ? fileName : "", result != 0, GetLastError());
  });
  return result;
}

}  // namespace

extern "C" {

DWORD WINAPI GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle) {
  const SystemVersionFunctions& functions = Functions();
  if (functions.size == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  return Told("GetFileVersionInfoSizeA", fileName, functions.size(fileName, handle));
}

BOOL WINAPI GetFileVersionInfoA(LPCSTR fileName, DWORD handle, DWORD length, LPVOID data) {
  const SystemVersionFunctions& functions = Functions();
  if (functions.info == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  // Zeroed first: the system's function fills only what the resource holds,
  // and VerQueryValueA reads a text without its terminator on into the rest.
  if (data != nullptr) std::memset(data, 0, length);
  BOOL read = functions.info(fileName, handle, length, data);
  if (read != FALSE && (data == nullptr || !DataReadable(data, length))) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    read = FALSE;
  }
  return Told("GetFileVersionInfoA", fileName, read);
}

BOOL WINAPI VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, PUINT length) {
  const SystemVersionFunctions& functions = Functions();
  if (functions.query == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  const BOOL found = functions.query(block, subBlock, buffer, length);
  gpvi::trace::Report([&](auto& o) {
    o.ValueQueried(block, subBlock != nullptr ? subBlock : "", found != FALSE,
                   found != FALSE ? *buffer : nullptr, found != FALSE ? *length : 0);
  });
  return found;
}

}  // extern "C"
