// SPDX-License-Identifier: MIT
// A host whose allocations can fail: the Nth allocation made during a query
// throws std::bad_alloc (or, asked for without throwing, gives nullptr), for
// every N up to the count a whole query makes. The query must come back (no
// exception reaches the host, nothing terminates) with either its answer or
// its failure text, and the next query, with allocation working again, must
// answer as before.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <ostream>
#include <string>

#include "library/loaded_library.h"
#include "library/temp_install.h"

namespace {

// Allocations left before one fails; negative: none fails. Counted while
// `counting` is set.
std::atomic<long> allocationsBeforeFailure{-1};
std::atomic<bool> counting{false};
std::atomic<long> allocationsCounted{0};

// nullptr for the allocation chosen to fail.
void* TryAllocate(std::size_t size) noexcept {
  if (counting.load()) allocationsCounted.fetch_add(1);
  if (allocationsBeforeFailure.load() >= 0 && allocationsBeforeFailure.fetch_sub(1) == 0) {
    return nullptr;
  }
  return std::malloc(size == 0 ? 1 : size);
}

void* Allocate(std::size_t size) {
  void* memory = TryAllocate(size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

}  // namespace

// NOLINTBEGIN(misc-new-delete-overloads)
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
  return TryAllocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
  return TryAllocate(size);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t& /*tag*/) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t& /*tag*/) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t /*size*/) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t /*size*/) noexcept { std::free(memory); }
// NOLINTEND(misc-new-delete-overloads)

namespace gpvi::test {
namespace {

// What every export answers when it cannot give its value.
constexpr char kFailure[] = "No Win.ini entry found";

struct AllocationCase {
  const char* exportName;
  const char* answer;
};

void PrintTo(const AllocationCase& c, std::ostream* os) { *os << c.exportName; }

// One export of each kind that reaches the module functions or Win.ini.
constexpr AllocationCase kCases[] = {
    {"TQGetPanoCompanyName", "Quorvel Systems"},
    {"TQGetPanoFileVersion2", "7.4.2.1187"},
    {"TQGetQVK3AboutVersion", "12.0 SP1 / 12.0.3"},
    {"TQGetPanoInstallPath", nullptr},
};

// A new install folder for every call, so that each query takes the whole
// way a first query takes through files it has not read before.
class AllocationFailure : public ::testing::TestWithParam<AllocationCase> {
 protected:
  static std::unique_ptr<TempInstall> NewInstall() {
    auto install = std::make_unique<TempInstall>();
    install->WriteIni("[Quorvel Install]\nInstallDirectory=" + install->installDir().string() +
                      "\n");
    install->WriteFile("Pano.exe", BuildPeWithVersion(TypicalVersion(
                                       {{"CompanyName", "Quorvel Systems"}},
                                       (7U << 16U) | 4U, (2U << 16U) | 1187U)));
    install->WriteFile("quorvel.exe", BuildPeWithVersion(TypicalVersion(
                                          {{"ProductVersion", "12.0 SP1 / "},
                                           {"FileVersion", "12.0.3"}})));
    return install;
  }

  static std::string Answer(const TempInstall& install) {
    return GetParam().answer != nullptr ? GetParam().answer : install.installDir().string();
  }
};

TEST_P(AllocationFailure, EachFailedAllocationGivesTheAnswerOrTheFailureText) {
  const QueryFunction query = LoadedLibrary::Get().Query(GetParam().exportName);
  long allocations = 0;
  {
    const auto install = NewInstall();
    allocationsCounted = 0;
    counting = true;
    const char* result = query();
    counting = false;
    allocations = allocationsCounted.load();
    ASSERT_EQ(std::string(result), Answer(*install));
  }

  for (long failing = 0; failing <= allocations; ++failing) {
    const auto install = NewInstall();
    allocationsBeforeFailure = failing;
    const char* result = query();
    allocationsBeforeFailure = -1;
    const std::string text = result;
    EXPECT_TRUE(text == Answer(*install) || text == kFailure)
        << "allocation " << failing << " of " << allocations << " failing gave \"" << text
        << "\"";
    EXPECT_EQ(query(), Answer(*install)) << "after allocation " << failing << " failed";
  }
  RecordProperty("allocations", static_cast<int>(allocations));
}

INSTANTIATE_TEST_SUITE_P(Exports, AllocationFailure, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.exportName); });

}  // namespace
}  // namespace gpvi::test
