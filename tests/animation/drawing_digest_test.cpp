// A pinned digest of pages 1 to 6 after the whole drawing, so that a change of
// compiler, flags or maths library that moves a single pixel is caught.
//
// How the figures were checked: tools/crosscheck_drawing.py, a separate
// rewrite of the drawing in Python with numpy's 80-bit long double (float32
// for every stored value, the same rounding points, the same world-to-pixel
// mapping), gives the same 2472 cross-sections, the same lit-pixel counts and
// the same FNV-1a digests as this build (g++ 12, glibc's sinl/cosl/atanl).
//
// Refreshing on purpose: only when a change is meant to move pixels. Take the
// new digests and counts from this test's failure message, check them with
// the script (it needs python3-numpy), and say why in the commit.
#include <gtest/gtest.h>

#include "platform/memory/page_digest.h"
#include "tests/animation/pinned_pages.h"
#include "tests/support/program_run.h"

namespace {

TEST(DrawingDigest, PagesOneToSixAreExactlyAsPinned) {
    ProgramRun run;
    run.memory.set_recording(false);
    run.keys().stop_after_polls(DRAWING_POLLS);
    run.run_program();

    for (const PinnedPage& pinned : PINNED_PAGES) {
        const Page& page = run.display().page(pinned.page);
        int lit = 0;
        for (const std::uint8_t pixel : page) lit += pixel != 0;
        EXPECT_EQ(memory::page_digest(page), pinned.digest)
            << "page " << pinned.page << " digest 0x" << std::hex << memory::page_digest(page);
        EXPECT_EQ(lit, pinned.lit_pixels) << "page " << pinned.page;
    }
}

}  // namespace
