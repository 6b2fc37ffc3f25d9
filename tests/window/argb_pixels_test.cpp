#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/core/pixel_packing.h"

namespace {

// The page texture is ARGB8888, or the window's RGB888, whose word is the
// same with the top byte unused: SDL must read each colour as the palette's.
TEST(WindowPixels, AreTheColoursSdlMakesOfThePalette) {
    for (const Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
        SDL_PixelFormat* const layout = SDL_AllocFormat(format);
        ASSERT_NE(layout, nullptr) << SDL_GetError();
        const Uint32 used = format == SDL_PIXELFORMAT_RGB888 ? 0x00FFFFFFu : 0xFFFFFFFFu;
        for (std::size_t attribute = 0; attribute < EGA_PALETTE.size(); ++attribute) {
            const Rgb colour = EGA_PALETTE[attribute];
            EXPECT_EQ(pack(colour, ByteOrder::argb_word) & used,
                      SDL_MapRGBA(layout, colour.red, colour.green, colour.blue, SDL_ALPHA_OPAQUE))
                << SDL_GetPixelFormatName(format) << ", attribute " << attribute;
        }
        SDL_FreeFormat(layout);
    }
}

}  // namespace
