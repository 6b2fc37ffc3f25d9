/*
 * Folds the pixels into a 64-bit hash one by one, with multiplication that wraps around.
 */
#include "platform/memory/page_digest.h"

namespace memory {

std::uint64_t page_digest(const Page& page) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const std::uint8_t pixel : page) {
        hash ^= pixel;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

}  // namespace memory
