/*
 * Streams pages into an animated PNG while holding back the latest one, since its duration may
 * still grow. Construction writes the head with a frame count of zero; add merges equal pages or
 * sends the held page through write_pending, which turns it into one or more frames; finish
 * flushes the last page and then rewrites the count. Frame control and frame data chunks draw on
 * one shared sequence counter, so they must be written in file order.
 */
#include "platform/recorder/animated_png.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "platform/core/ega_palette.h"
#include "platform/png/indexed_image.h"
#include "platform/png/png_chunks.h"
#include "platform/recorder/changed_area.h"
#include "platform/recorder/image_data.h"

namespace recorder {

using png::put_chunk;
using png::put_u16;
using png::put_u32;

namespace {

constexpr std::uint8_t PHYS_UNIT_UNKNOWN = 0;
// Each frame is drawn over what the one before it left, replacing the
// pixels of its rectangle.
constexpr std::uint8_t DISPOSE_OP_NONE = 0;
constexpr std::uint8_t BLEND_OP_SOURCE = 0;
constexpr std::uint32_t PLAYS_FOR_EVER = 0;

// Pixels per unit across and down, in the ratio of the page pixel's height
// to its width, divided by the scale.
std::vector<std::uint8_t> pixel_aspect(PixelScale scale) {
    // Across and down change places because density is the inverse of size. With FOUR_BY_THREE at
    // 5 by 6, a scale of 1 by 1 gives 6 and 5, while 5 by 6 gives 30 and 30, reduced to 1 and 1:
    // square pixels.
    const int across = FOUR_BY_THREE.down * scale.across;
    const int down = FOUR_BY_THREE.across * scale.down;
    const int common = std::gcd(across, down);
    std::vector<std::uint8_t> data;
    put_u32(data, static_cast<std::uint32_t>(across / common));
    put_u32(data, static_cast<std::uint32_t>(down / common));
    data.push_back(PHYS_UNIT_UNKNOWN);
    return data;
}

constexpr std::uint16_t MILLISECONDS_PER_SECOND = 1000;

// The moment `refreshes` of a 60 Hz display end on, to the nearest
// millisecond (never half way: a refresh is 16 2/3 ms).
std::uint64_t moment_in_milliseconds(std::uint64_t refreshes) {
    constexpr std::uint64_t PER_SECOND = AnimatedPng::REFRESHES_PER_SECOND;
    // Adding half the divisor makes the division round to nearest: 1, 2 and 3 refreshes end at 17,
    // 33 and 50 ms.
    return (refreshes * MILLISECONDS_PER_SECOND + PER_SECOND / 2) / PER_SECOND;
}

}  // namespace

AnimatedPng::AnimatedPng(PixelScale scale, Plays plays, Delays delays, ByteSink& out)
    : scale_(scale), plays_(plays), delays_(delays), out_(out) {
    if (scale.across < 1 || scale.down < 1) throw std::invalid_argument("AnimatedPng: no scale");
    out_.append(png::SIGNATURE);
    written_ += sizeof png::SIGNATURE;
    write_chunk("IHDR", png::indexed_header(scale_.width(), scale_.height()));
    constexpr auto PALETTE = ega_palette_bytes();
    write_chunk("PLTE", {PALETTE.begin(), PALETTE.end()});
    write_chunk("pHYs", pixel_aspect(scale_));
    // The offset of the chunk's length field, taken before the chunk is written, so that finish
    // can replace it from its first byte.
    animation_control_at_ = written_;
    write_chunk("acTL", animation_control());
}

void AnimatedPng::add(const Page& page, std::uint64_t refreshes) {
    if (finished_) throw std::logic_error("AnimatedPng: a page after the end");
    if (refreshes == 0) throw std::invalid_argument("AnimatedPng: a page shown for no refresh");
    if (pending_ && pending_->page == page) {
        pending_->refreshes += refreshes;
        return;
    }
    // The held page must go out before the new one takes its place, as it is also what the new one
    // will be compared with.
    if (pending_) write_pending();
    pending_ = Pending{page, refreshes};
}

void AnimatedPng::write_pending() {
    const Page& page = pending_->page;
    std::uint64_t left = pending_->refreshes;
    // Counted in refreshes for both kinds of delay, because it limits what is taken from `left`.
    // In sixtieths, a page of 70000 refreshes becomes a frame of 65535 and an unchanged one of
    // 4465.
    const std::uint64_t longest =
        delays_ == Delays::sixtieths ? LONGEST_DELAY : LONGEST_DELAY_IN_MILLISECONDS;
    const auto take_delay = [&left, longest] {
        const auto refreshes = static_cast<std::uint32_t>(std::min(left, longest));
        left -= refreshes;
        return refreshes;
    };
    const PixelRect whole{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    // The first frame's pixels go in IDAT, which has no sequence number; later frames use fdAT,
    // which starts with one.
    if (!shown_) {
        write_frame_control(whole, take_delay(), scale_);
        write_chunk("IDAT", image_data(page, whole, scale_));
    } else {
        // Never empty, which image_data would refuse: add has already merged a page equal to the
        // one before it.
        const PixelRect area = changed_area(*shown_, page);
        write_frame_control(area, take_delay(), scale_);
        write_frame_data(image_data(page, area, scale_));
    }
    // Set before the loop below, whose frames take their pixel from `shown_`.
    shown_ = page;
    // The rest of a long showing: one pixel drawn again as it is.
    while (left > 0) write_unchanged_frame(take_delay());
    pending_.reset();
}

void AnimatedPng::write_unchanged_frame(std::uint32_t refreshes) {
    // Image pixel (0, 0), whose colour is page pixel (0, 0)'s at any scale.
    const PixelRect corner{0, 0, 1, 1};
    write_frame_control(corner, refreshes, PixelScale{1, 1});
    write_frame_data(image_data(*shown_, corner, PixelScale{1, 1}));
}

void AnimatedPng::write_frame_control(PixelRect area, std::uint32_t refreshes, PixelScale scale) {
    std::uint64_t delay = refreshes;
    std::uint16_t per_second = REFRESHES_PER_SECOND;
    if (delays_ == Delays::milliseconds) {
        // The difference of two rounded moments, not a rounded duration, so that rounding errors
        // do not add up: three frames of one refresh last 17, 16 and 17 ms, together exactly 50.
        delay = moment_in_milliseconds(refreshes_written_ + refreshes) -
                moment_in_milliseconds(refreshes_written_);
        per_second = MILLISECONDS_PER_SECOND;
    }
    refreshes_written_ += refreshes;
    std::vector<std::uint8_t> data;
    // The first frame takes number 0 here; the second takes 1 here and 2 for its data.
    put_u32(data, sequence_++);
    put_u32(data, static_cast<std::uint32_t>(area.width * scale.across));
    put_u32(data, static_cast<std::uint32_t>(area.height * scale.down));
    put_u32(data, static_cast<std::uint32_t>(area.x * scale.across));
    put_u32(data, static_cast<std::uint32_t>(area.y * scale.down));
    put_u16(data, static_cast<std::uint16_t>(delay));
    put_u16(data, per_second);
    data.push_back(DISPOSE_OP_NONE);
    data.push_back(BLEND_OP_SOURCE);
    write_chunk("fcTL", data);
    ++frame_count_;
}

void AnimatedPng::write_frame_data(const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> chunk;
    chunk.reserve(4 + data.size());
    put_u32(chunk, sequence_++);
    chunk.insert(chunk.end(), data.begin(), data.end());
    write_chunk("fdAT", chunk);
}

void AnimatedPng::write_chunk(const char* type, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> chunk;
    // Length, type and CRC take four bytes each around the data.
    chunk.reserve(12 + data.size());
    put_chunk(chunk, type, data);
    out_.append(chunk);
    written_ += chunk.size();
}

std::vector<std::uint8_t> AnimatedPng::animation_control() const {
    std::vector<std::uint8_t> data;
    put_u32(data, frame_count_);
    put_u32(data, plays_ == Plays::for_ever ? PLAYS_FOR_EVER : 1);
    return data;
}

void AnimatedPng::finish() {
    if (finished_) throw std::logic_error("AnimatedPng: finished twice");
    if (pending_) write_pending();
    // Checked after the flush, which is what writes the only frame of a recording with a single
    // page.
    if (frame_count_ == 0) throw std::logic_error("AnimatedPng: no page to write");
    finished_ = true;
    write_chunk("IEND", {});
    // The whole chunk is made again because its CRC covers the count. Both fields have a fixed
    // width, so it is 20 bytes as before and overwrites nothing after it.
    std::vector<std::uint8_t> control;
    put_chunk(control, "acTL", animation_control());
    out_.replace(animation_control_at_, control);
}

}  // namespace recorder
