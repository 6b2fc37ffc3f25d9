// Prints what the whole drawing comes to, one fact a line: the digest of
// pages 1 to 6, two cases of the world-to-pixel mapping, and, in a build with
// SPINDLES_TRACED_EXTENDED, a digest of every value the logic stores (every
// plotted x and y, half_width, dot_spacing, axial_position, step_angle,
// length, heading, page cursor), in order. Built natively, for other CPUs and
// as WebAssembly, all must print the same lines; the pages and the stored
// values must also be the pinned ones (exit status 1 otherwise).

#include <bit>
#include <cstdint>
#include <cstdio>

#include "numerics/extended.h"
#include "platform/core/world_window.h"
#include "platform/memory/page_digest.h"
#include "tests/animation/pinned_pages.h"
#include "tests/support/program_run.h"

namespace {

struct Digest {
    std::uint64_t h = 1469598103934665603u;
    long count = 0;
    void word(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) h = (h ^ ((v >> (8 * i)) & 0xff)) * 1099511628211u;
        ++count;
    }
};

}  // namespace

#if defined(SPINDLES_TRACED_EXTENDED)
namespace {
Digest stored_values;
}  // namespace

void extended::on_store(float stored) {
    stored_values.word(std::bit_cast<std::uint32_t>(stored));
}
#endif

int main() {
    ProgramRun run;
    run.memory.set_recording(false);
    run.keys().stop_after_polls(DRAWING_POLLS);
    run.run_program();

    int status = 0;
    for (const PinnedPage& pinned : PINNED_PAGES) {
        const std::uint64_t digest = memory::page_digest(run.display().page(pinned.page));
        std::printf("page %d %016llx\n", pinned.page, static_cast<unsigned long long>(digest));
        if (digest != pinned.digest) status = 1;
    }
#if defined(SPINDLES_TRACED_EXTENDED)
    std::printf("stored values %ld %016llx\n", stored_values.count,
                static_cast<unsigned long long>(stored_values.h));
    if (stored_values.count != PINNED_STORED_VALUES.count ||
        stored_values.h != PINNED_STORED_VALUES.digest)
        status = 1;
#endif

    // The program's world window, where at x = 300 and at y = 200.5 the
    // extended products lie just off a half: double precision would round
    // them to the other pixel.
    const WorldWindow window = WorldWindow::from_corners(0, 1, 600, 400);
    const auto at_300 = window.map(300.0f, 200.0f);
    const auto at_200_5 = window.map(300.0f, 200.5f);
    std::printf("x 300 column %d\n", at_300 ? at_300->column : -1);
    std::printf("y 200.5 row %d\n", at_200_5 ? at_200_5->row : -1);
    if (!at_300 || at_300->column != 159 || !at_200_5 || at_200_5->row != 99) status = 1;
    return status;
}
