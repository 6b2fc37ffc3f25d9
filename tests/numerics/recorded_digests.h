#pragma once

// What each ReferenceSweep's reference gave on x86-64: the digest of its
// results, by the sweep's test name. The lines are recorded_digests.inc,
// written by tools/record_numerics_digests.sh from a run on x86-64.

#include <cstdint>
#include <optional>
#include <string_view>

namespace numerics_test {

struct RecordedDigest {
    const char* sweep;
    std::uint64_t digest;
};

inline constexpr RecordedDigest RECORDED_DIGESTS[] = {
#include "tests/numerics/recorded_digests.inc"
    {nullptr, 0},
};

inline std::optional<std::uint64_t> recorded_digest(std::string_view sweep) {
    for (const RecordedDigest& recorded : RECORDED_DIGESTS) {
        if (recorded.sweep != nullptr && recorded.sweep == sweep) return recorded.digest;
    }
    return std::nullopt;
}

}  // namespace numerics_test
