#include "platform/png/indexed_image.h"

#include <zlib.h>

#include <array>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "platform/png/png_chunks.h"

namespace png {

namespace {

constexpr std::uint8_t BIT_DEPTH = 4;
constexpr std::uint8_t COLOUR_TYPE_PALETTE = 3;
constexpr std::size_t MOST_COLOURS = 16;
constexpr std::uint8_t FILTER_NONE = 0;
// Each byte less the byte above it: a row that repeats the one above is all
// zeros.
constexpr std::uint8_t FILTER_UP = 2;

// The head of a zlib stream: deflate with a 32 KiB window, no dictionary,
// the level said as the fastest (0), as zlib itself writes it for a stream
// of runs.
constexpr std::uint8_t ZLIB_HEAD[] = {0x78, 0x01};

// A zlib stream that takes rows and keeps what it deflates.
//
// Its strategy looks for runs of one byte only: these pictures are runs of
// black between dots, and the rows that repeat the one above are runs of
// zeros once filtered. On the program's whole drawing, zlib's search for
// longer matches makes files a tenth to a fifth smaller in many times the
// time. Memory level 7, one below zlib's default: zlib moves its hash table
// along with its window, every 32 KiB of rows, though a search for runs never
// reads it, and a smaller table is a tenth less time in all; level 7's blocks
// still make the smallest files of any level.
//
// zlib deflates, and the stream's head and its checksum are the Deflater's,
// so that the checksum of a row taken many times is summed once.
class Deflater {
  public:
    Deflater() : out_(std::begin(ZLIB_HEAD), std::end(ZLIB_HEAD)) {
        constexpr int RAW_DEFLATE_WINDOW_BITS = -MAX_WBITS;
        constexpr int MEMORY_LEVEL = 7;
        if (deflateInit2(&stream_, Z_BEST_COMPRESSION, Z_DEFLATED, RAW_DEFLATE_WINDOW_BITS,
                         MEMORY_LEVEL, Z_RLE) != Z_OK) {
            throw std::runtime_error("zlib could not start a stream");
        }
    }
    ~Deflater() { deflateEnd(&stream_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Bytes to take, with their checksum.
    struct Checked {
        std::span<const std::uint8_t> bytes;
        uLong checksum;
    };
    static Checked checked(std::span<const std::uint8_t> bytes) {
        return {bytes,
                adler32(adler32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size()))};
    }

    // `bytes` taken `times` times over.
    void take(const Checked& bytes, int times = 1) {
        for (int i = 0; i < times; ++i) {
            checksum_ = adler32_combine(checksum_, bytes.checksum,
                                        static_cast<z_off_t>(bytes.bytes.size()));
            run(bytes.bytes.data(), bytes.bytes.size(), Z_NO_FLUSH);
        }
    }

    std::vector<std::uint8_t> finish() && {
        run(nullptr, 0, Z_FINISH);
        put_u32(out_, static_cast<std::uint32_t>(checksum_));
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
    uLong checksum_ = adler32(0L, Z_NULL, 0);
    std::vector<std::uint8_t> out_;
};

// Two 4-bit indices in a byte, `left` in the high half.
std::uint8_t pair(std::uint8_t left, std::uint8_t right) {
    return static_cast<std::uint8_t>((left & 0x0F) << 4 | (right & 0x0F));
}

// Writes `count` bytes of `value` from `out` on, a word at a time: up to 7
// bytes beyond them are written too, where there must be room for them.
std::uint8_t* fill(std::uint8_t* out, std::uint8_t value, int count) {
    const std::uint64_t word = std::uint64_t{0x0101010101010101} * value;
    for (int done = 0; done < count; done += 8) std::memcpy(out + done, &word, sizeof word);
    return out + count;
}

// Room for `fill` beyond a row.
constexpr std::size_t ROW_SPARE = 8;

// One row of given pixels as the image's packed row behind its filter
// type. Two given pixels make `across` whole bytes: the first one's blocks,
// a byte of both where `across` is odd, the second one's.
void pack_row(const std::uint8_t* pixels, int width, int across, std::uint8_t* out) {
    const int halves = across / 2;
    const bool shared = across % 2 != 0;
    *out++ = FILTER_NONE;
    int x = 0;
    for (; x + 1 < width; x += 2) {
        const std::uint8_t left = pixels[x];
        const std::uint8_t right = pixels[x + 1];
        out = fill(out, pair(left, left), halves);
        if (shared) *out++ = pair(left, right);
        out = fill(out, pair(right, right), halves);
    }
    if (x < width) {
        const std::uint8_t last = pixels[x];
        out = fill(out, pair(last, last), halves);
        if (shared) *out++ = pair(last, 0);
    }
}

void check(IndexedPixels pixels, Blocks blocks) {
    if (pixels.first == nullptr || pixels.width < 1 || pixels.height < 1 ||
        pixels.stride < static_cast<std::size_t>(pixels.width) || blocks.across < 1 ||
        blocks.down < 1) {
        throw std::invalid_argument("indexed image: no pixels, or no blocks");
    }
}

}  // namespace

std::vector<std::uint8_t> indexed_image_data(IndexedPixels pixels, Blocks blocks) {
    check(pixels, blocks);
    const std::size_t image_width =
        static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(blocks.across);
    const std::size_t row_bytes = 1 + (image_width + 1) / 2;
    std::vector<std::uint8_t> row(row_bytes + ROW_SPARE);
    // The rows below the first of each given row: the same pixels again.
    std::vector<std::uint8_t> repeat(row_bytes, 0);
    repeat[0] = FILTER_UP;
    const Deflater::Checked repeated = Deflater::checked(repeat);

    Deflater deflater;
    for (int y = 0; y < pixels.height; ++y) {
        pack_row(pixels.first + static_cast<std::size_t>(y) * pixels.stride, pixels.width,
                 blocks.across, row.data());
        deflater.take(Deflater::checked(std::span(row).first(row_bytes)));
        deflater.take(repeated, blocks.down - 1);
    }
    return std::move(deflater).finish();
}

std::vector<std::uint8_t> indexed_header(int width, int height) {
    std::vector<std::uint8_t> header;
    put_u32(header, static_cast<std::uint32_t>(width));
    put_u32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {BIT_DEPTH, COLOUR_TYPE_PALETTE, 0, 0, 0});
    return header;
}

std::vector<std::uint8_t> indexed_png_file(IndexedPixels pixels, Blocks blocks,
                                           std::span<const std::uint8_t> palette) {
    check(pixels, blocks);
    if (palette.empty() || palette.size() % 3 != 0 || palette.size() / 3 > MOST_COLOURS) {
        throw std::invalid_argument("indexed image: a palette of 1 to 16 colours is needed");
    }
    std::vector<std::uint8_t> file(std::begin(SIGNATURE), std::end(SIGNATURE));
    put_chunk(file, "IHDR",
              indexed_header(pixels.width * blocks.across, pixels.height * blocks.down));
    put_chunk(file, "PLTE", palette);
    put_chunk(file, "IDAT", indexed_image_data(pixels, blocks));
    put_chunk(file, "IEND", {});
    return file;
}

}  // namespace png
