/*
 * Turns a page of colour attributes into packed 32-bit pixels at an output size. The geometry is
 * settled once per axis: a table gives each output column or row its first page pixel and the
 * weight of the following one. Drawing then looks up both tables and blends, whether for the whole
 * picture or a part. For a partial update, the rectangle where two pages differ is translated
 * through the tables into the output pixels to redo; the buffer must still hold the earlier
 * picture elsewhere.
 */
#include "platform/core/page_enlargement.h"

#include <algorithm>
#include <cstring>

#include "platform/core/picture_layout.h"

namespace {

constexpr PackedPalette ARGB_WORDS = packed_palette(ByteOrder::argb_word);
constexpr PackedPalette RGBA_BYTES = packed_palette(ByteOrder::rgba_bytes);

// The four page pixels' colours mixed, byte by byte (so in either byte
// order), with `across` of the right-hand ones and `down` of the lower ones,
// to the nearest level.
std::uint32_t mix(std::uint32_t top_left, std::uint32_t top_right, std::uint32_t bottom_left,
                  std::uint32_t bottom_right, std::uint32_t across, std::uint32_t down) {
    // The four weights add up to ONE * ONE (65536), so a sum peaks at 255 * 65536 + HALF, which
    // fits 32 bits, and the quotient stays within 255 and cannot spill into the next byte.
    constexpr std::uint32_t ONE = ENLARGEMENT_WEIGHT_ONE;
    constexpr std::uint32_t HALF = ONE * ONE / 2;
    std::uint32_t mixed = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const auto level = [shift](std::uint32_t colour) { return (colour >> shift) & 0xFFu; };
        const std::uint32_t top = level(top_left) * (ONE - across) + level(top_right) * across;
        const std::uint32_t bottom =
            level(bottom_left) * (ONE - across) + level(bottom_right) * across;
        mixed |= ((top * (ONE - down) + bottom * down + HALF) / (ONE * ONE)) << shift;
    }
    return mixed;
}

}  // namespace

EnlargementTaps enlargement_taps(int page_size, int output_size) {
    EnlargementTaps taps;
    if (output_size < 1 || page_size < 1) return taps;
    const std::int64_t factor = nearest_whole_factor(output_size, page_size);
    // The whole-factor enlargement's pixels, and the output's.
    const std::int64_t enlarged = factor * page_size;
    const std::int64_t output = output_size;
    taps.first.resize(static_cast<std::size_t>(output_size));
    taps.next_weight.resize(static_cast<std::size_t>(output_size));
    for (std::int64_t x = 0; x < output; ++x) {
        // Output pixel x's centre in the enlargement, whose pixel j has its
        // centre at j: ((2x + 1) * enlarged / output - 1) / 2, kept as a
        // fraction over 2 * output.
        const std::int64_t position = (2 * x + 1) * enlarged - output;
        // Stays at pixel 0, unmixed, when the centre lies at or before that pixel's: 320 shown as
        // 400 has factor 1, and x = 0 gives position 320 - 400 = -80.
        std::int64_t pixel = 0;
        std::int64_t weight = 0;
        if (position > 0) {
            // With 320 shown as 800 the factor is 3 and the enlargement 960: x = 2 gives position
            // 4000, so pixel 2 with rest 800 of 1600, weight 128. That pixel ends page pixel 0's
            // block, so page pixels 0 and 1 mix half and half.
            pixel = position / (2 * output);
            const std::int64_t rest = position % (2 * output);
            weight = (rest * ENLARGEMENT_WEIGHT_ONE + output) / (2 * output);
            // Rounding can reach the full weight, which means the next pixel alone; stepping on
            // keeps stored weights below ENLARGEMENT_WEIGHT_ONE.
            if (weight == ENLARGEMENT_WEIGHT_ONE) {
                ++pixel;
                weight = 0;
            }
        }
        if (pixel >= enlarged - 1) {
            // Held at the last pixel.
            pixel = enlarged - 1;
            weight = 0;
        }
        const std::int64_t page_pixel = pixel / factor;
        // Within one whole-factor block both neighbours are the same page pixel.
        if ((pixel + 1) / factor == page_pixel) weight = 0;
        const auto i = static_cast<std::size_t>(x);
        taps.first[i] = static_cast<std::uint16_t>(page_pixel);
        taps.next_weight[i] = static_cast<std::uint16_t>(weight);
    }
    return taps;
}

// The tables are built from the clamped sizes, which relies on width_ and height_ being declared
// ahead of across_ and down_.
PageEnlargement::PageEnlargement(int width, int height)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      across_(enlargement_taps(SCREEN_WIDTH, width_)),
      down_(enlargement_taps(SCREEN_HEIGHT, height_)) {}

void PageEnlargement::enlarge(const Page& page, ByteOrder order,
                              std::span<std::uint32_t> pixels) const {
    enlarge_part(page, {0, 0, width_, height_}, order, pixels);
}

namespace {

// The output pixels along one axis that show any of the page pixels `first`
// to `last`: [begin, end).
std::pair<int, int> reach_along(const EnlargementTaps& taps, int first, int last) {
    const int size = static_cast<int>(taps.first.size());
    int begin = 0;
    // Both scans rely on the page pixels never decreasing along the table. A mixed output pixel
    // also shows first + 1: with 320 shown as 800, page pixel 1 begins at output pixel 2, which
    // mixes it in, and the range is [2, 5).
    while (begin < size &&
           taps.first[std::size_t(begin)] + (taps.next_weight[std::size_t(begin)] != 0 ? 1 : 0) <
               first)
        ++begin;
    int end = begin;
    while (end < size && taps.first[std::size_t(end)] <= last) ++end;
    return {begin, end};
}

}  // namespace

PixelRect PageEnlargement::reach(const PixelRect& page_part) const {
    const PixelRect part{
        std::max(0, page_part.x), std::max(0, page_part.y),
        std::min(page_part.x + page_part.width, SCREEN_WIDTH) - std::max(0, page_part.x),
        std::min(page_part.y + page_part.height, SCREEN_HEIGHT) - std::max(0, page_part.y)};
    if (page_part.empty() || part.empty()) return {};
    const auto [left, right] = reach_along(across_, part.x, part.x + part.width - 1);
    const auto [top, bottom] = reach_along(down_, part.y, part.y + part.height - 1);
    const PixelRect reached{left, top, right - left, bottom - top};
    // An output smaller than the page skips some page pixels: at width 100, output pixel 0 starts
    // at column 1, so a change in column 0 alone reaches nothing.
    return reached.empty() ? PixelRect{} : reached;
}

void PageEnlargement::enlarge_part(const Page& page, const PixelRect& part, ByteOrder order,
                                   std::span<std::uint32_t> pixels) const {
    const int left = std::max(0, part.x);
    const int top = std::max(0, part.y);
    const int right = std::min(width_, part.x + part.width);
    const int bottom = std::min(height_, part.y + part.height);
    if (part.empty() || left >= right || top >= bottom || pixels.size() < pixel_count()) return;
    const PackedPalette& colours = order == ByteOrder::argb_word ? ARGB_WORDS : RGBA_BYTES;
    const auto colour = [&colours](std::uint8_t attribute) { return colours[attribute & 0x0Fu]; };
    const auto row_width = static_cast<std::size_t>(width_);
    for (int y = top; y < bottom; ++y) {
        const auto row = static_cast<std::size_t>(y);
        std::uint32_t* out = pixels.data() + row * row_width;
        const std::uint32_t down = down_.next_weight[row];
        // Only a row inside this part may be copied: the one above `top` was not redone in this
        // call and may show an older page.
        if (y > top && down_.first[row] == down_.first[row - 1] &&
            down == down_.next_weight[row - 1]) {
            // The same page rows mixed the same way: the row above again.
            std::memcpy(out + left, out - row_width + left,
                        std::size_t(right - left) * sizeof(std::uint32_t));
            continue;
        }
        const std::uint8_t* upper = page.data() + std::size_t(down_.first[row]) * SCREEN_WIDTH;
        // Weight 0 can fall on the last page row, where a lower row would lie past the page's end;
        // `next` follows the same rule across.
        const std::uint8_t* lower = down != 0 ? upper + SCREEN_WIDTH : upper;
        for (int x = left; x < right; ++x) {
            const auto column = static_cast<std::size_t>(x);
            const std::size_t first = across_.first[column];
            const std::uint32_t across = across_.next_weight[column];
            const std::size_t next = across != 0 ? first + 1 : first;
            const std::uint8_t top_left = upper[first] & 0x0Fu;
            const std::uint8_t top_right = upper[next] & 0x0Fu;
            const std::uint8_t bottom_left = lower[first] & 0x0Fu;
            const std::uint8_t bottom_right = lower[next] & 0x0Fu;
            // Mixing four equal colours would give that same colour, so this shortcut changes no
            // pixel.
            if (top_left == top_right && top_left == bottom_left && top_left == bottom_right) {
                out[column] = colour(top_left);
            } else {
                out[column] = mix(colour(top_left), colour(top_right), colour(bottom_left),
                                  colour(bottom_right), across, down);
            }
        }
    }
}

PixelRect changed_part(const Page& before, const Page& after) {
    // The edges start inverted, so the first difference sets them all; `bottom` stays -1 when the
    // pages match.
    int left = SCREEN_WIDTH;
    int right = -1;
    int top = SCREEN_HEIGHT;
    int bottom = -1;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        const std::size_t row = std::size_t(y) * SCREEN_WIDTH;
        if (std::memcmp(before.data() + row, after.data() + row, SCREEN_WIDTH) == 0) continue;
        top = std::min(top, y);
        bottom = y;
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            if (before[row + std::size_t(x)] != after[row + std::size_t(x)]) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    if (bottom < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}
