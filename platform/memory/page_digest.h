#pragma once

#include <cstdint>

#include "platform/core/picture.h"

namespace memory {

// A digest of one page (FNV-1a, 64 bits), to compare pictures without
// keeping them.
std::uint64_t page_digest(const Page& page);

}  // namespace memory
