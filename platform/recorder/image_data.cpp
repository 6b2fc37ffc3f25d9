#include "platform/recorder/image_data.h"

#include <zlib.h>

#include <array>
#include <cstring>
#include <stdexcept>

namespace recorder {

namespace {

constexpr std::uint8_t FILTER_NONE = 0;
// Each byte less the byte above it: a row that repeats the one above is all
// zeros.
constexpr std::uint8_t FILTER_UP = 2;

// A zlib stream that takes rows and keeps what it deflates.
//
// Its strategy looks for runs of one byte only: these pictures are runs of
// black between dots, and the rows that repeat a page row are runs of zeros
// once filtered. On the whole drawing, zlib's search for longer matches makes
// files a tenth to a fifth smaller in many times the time.
class Deflater {
  public:
    Deflater() {
        if (deflateInit2(&stream_, Z_BEST_COMPRESSION, Z_DEFLATED, MAX_WBITS, MAX_MEM_LEVEL,
                         Z_RLE) != Z_OK) {
            throw std::runtime_error("zlib could not start a stream");
        }
    }
    ~Deflater() { deflateEnd(&stream_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    void take(const std::vector<std::uint8_t>& bytes) {
        run(bytes.data(), bytes.size(), Z_NO_FLUSH);
    }

    std::vector<std::uint8_t> finish() && {
        run(nullptr, 0, Z_FINISH);
        return std::move(out_);
    }

  private:
    void run(const std::uint8_t* bytes, std::size_t size, int flush) {
        stream_.next_in = const_cast<Bytef*>(bytes);
        stream_.avail_in = static_cast<uInt>(size);
        for (;;) {
            std::array<std::uint8_t, 1 << 16> piece;
            stream_.next_out = piece.data();
            stream_.avail_out = static_cast<uInt>(piece.size());
            const int status = deflate(&stream_, flush);
            if (status == Z_STREAM_ERROR) throw std::runtime_error("zlib could not deflate");
            out_.insert(out_.end(), piece.data(), stream_.next_out);
            const bool done = flush == Z_FINISH ? status == Z_STREAM_END
                                                : stream_.avail_in == 0 && stream_.avail_out != 0;
            if (done) return;
        }
    }

    z_stream stream_{};
    std::vector<std::uint8_t> out_;
};

}  // namespace

std::vector<std::uint8_t> image_data(const Page& page, PixelRect area, PixelScale scale) {
    if (area.empty() || area.x < 0 || area.y < 0 || area.x + area.width > SCREEN_WIDTH ||
        area.y + area.height > SCREEN_HEIGHT || scale.across < 1 || scale.down < 1) {
        throw std::invalid_argument("image_data: the area is not on the page");
    }
    const auto across = static_cast<std::size_t>(scale.across);
    const auto width = static_cast<std::size_t>(area.width) * across;
    // The row's pixels one a byte (and a spare one, black, for an odd
    // width), then packed two a byte behind the filter type.
    std::vector<std::uint8_t> pixels(width + 1, 0);
    std::vector<std::uint8_t> row(1 + (width + 1) / 2);
    // The rows below the first of each page row: the same pixels again.
    std::vector<std::uint8_t> repeat(row.size(), 0);
    repeat[0] = FILTER_UP;

    Deflater deflater;
    for (int page_row = area.y; page_row < area.y + area.height; ++page_row) {
        const std::uint8_t* page_pixel =
            page.data() + static_cast<std::size_t>(page_row) * SCREEN_WIDTH + area.x;
        for (std::size_t at = 0; at < width; at += across, ++page_pixel) {
            std::memset(pixels.data() + at, *page_pixel & 0x0F, across);
        }
        row[0] = FILTER_NONE;
        for (std::size_t i = 0; i + 1 < row.size(); ++i) {
            row[1 + i] = static_cast<std::uint8_t>(pixels[2 * i] << 4 | pixels[2 * i + 1]);
        }
        deflater.take(row);
        for (int copy = 1; copy < scale.down; ++copy) deflater.take(repeat);
    }
    return std::move(deflater).finish();
}

}  // namespace recorder
