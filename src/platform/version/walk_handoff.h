// SPDX-License-Identifier: MIT
// What a size call hands to the data call that follows it on the same
// thread: the version block its walk of the file found, under the name it
// was asked for, so that one query walks its file once. Only the next data
// call may take it; it is dropped by that call, by the next size call and
// when a query begins (FindModuleFile), so nothing of one query's walk can
// reach another.
#pragma once

#include <optional>
#include <string_view>

#include "platform/checked_cursor.h"

namespace gpvi::version {

// Keeps a copy of `raw` as the block of `name`, in place of anything kept.
// When the copy cannot be made nothing is kept: the data call walks again.
void HandOver(std::string_view name, ByteView raw) noexcept;

// The block kept for exactly this `name`, valid until Forget; nothing when
// none is kept or it was kept for another name.
std::optional<ByteView> HandedOver(std::string_view name) noexcept;

// Drops whatever is kept on this thread.
void ForgetHandedOver() noexcept;

}  // namespace gpvi::version
