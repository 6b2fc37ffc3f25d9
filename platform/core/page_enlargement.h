#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/picture.h"
#include "platform/core/picture_shape.h"
#include "platform/core/pixel_packing.h"

// The one rule by which every screen of real pixels enlarges a page to the
// size it shows it at, worked out here in integers so that every screen (the
// window, each browser engine) shows the same pixels at the same size.
//
// Along each axis the page is enlarged first by the nearest whole factor
// (nearest-neighbour, crisp), then brought to the exact size by linear
// filtering of that enlargement, sampled at each output pixel's centre and
// held at the edges. Every page row and column so carries the same light
// (within a fifth of an output pixel), and an output pixel mixes at most two
// neighbouring page pixels: only those within one pixel of an edge between
// two page pixels are mixed, one to an edge where the filter shrinks, at most
// two where it enlarges.
//
// Use: make a PageEnlargement for the output size once (its tables), then
// enlarge pages with it, whole or the part that changed:
//
//   PageEnlargement enlargement(width, height);
//   std::vector<std::uint32_t> pixels(enlargement.pixel_count());
//   enlargement.enlarge(page, ByteOrder::rgba_bytes, pixels);
//
// A page shown again needs no work: keep what was made (PictureCache).

// Mixing weights are fractions of this.
inline constexpr int ENLARGEMENT_WEIGHT_ONE = 256;

// One axis's table: for each output pixel along it, the page pixel it
// begins at and the weight (0 to ENLARGEMENT_WEIGHT_ONE - 1) of the page
// pixel after that one, which it mixes in. Weight 0: that page pixel
// alone, and `first` may then be the last page pixel.
struct EnlargementTaps {
    std::vector<std::uint16_t> first;
    std::vector<std::uint16_t> next_weight;
};

// The table of an axis of `page_size` page pixels (320 or 200) shown as
// `output_size` output pixels; empty when `output_size` is below 1.
EnlargementTaps enlargement_taps(int page_size, int output_size);

class PageEnlargement {
  public:
    // For a picture of `width` x `height` output pixels, each at least 1.
    PageEnlargement(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    std::size_t pixel_count() const { return std::size_t(width_) * std::size_t(height_); }
    const EnlargementTaps& across() const { return across_; }
    const EnlargementTaps& down() const { return down_; }

    // The page enlarged into `pixels` (pixel_count() of them, row by row from
    // the top, `width()` to a row), in the byte order of the screen.
    void enlarge(const Page& page, ByteOrder order, std::span<std::uint32_t> pixels) const;

    // The output pixels that show any of the page pixels in `page_part`
    // (page coordinates), so that a page changed there is finished again
    // there alone; empty when `page_part` is.
    PixelRect reach(const PixelRect& page_part) const;
    // Only the output pixels in `part` (clipped to the picture) of the same
    // whole-picture `pixels`: the others are left as they are.
    void enlarge_part(const Page& page, const PixelRect& part, ByteOrder order,
                      std::span<std::uint32_t> pixels) const;

  private:
    int width_;
    int height_;
    EnlargementTaps across_;
    EnlargementTaps down_;
};

// The smallest rectangle of page pixels that holds every pixel where the two
// pages differ; empty when they are the same.
PixelRect changed_part(const Page& before, const Page& after);
