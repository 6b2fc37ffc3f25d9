/*
 * Decodes still and animated PNG files into their header facts, their frames and the full picture
 * at each frame. The chunks are walked once from start to end, checking CRCs, order and sequence
 * numbers, while each frame's data is gathered still deflated. Only when the whole file has passed
 * are the frames inflated, unfiltered and drawn in turn on one shared canvas, which the visitor
 * sees before the frame is disposed of. The first fault stops the reading and is returned as text
 * in the result's error, beside what had been read so far.
 */
#include "tests/recorder/apng_reader.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Big-endian. Each byte is widened to 32 unsigned bits before the shift, so a top byte of 0x80 or
// more does not run into the sign of an int. The caller vouches for the four bytes.
std::uint32_t u32_at(const std::uint8_t* at) {
    return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) |
           (std::uint32_t{at[2]} << 8) | std::uint32_t{at[3]};
}

std::uint16_t u16_at(const std::uint8_t* at) {
    return static_cast<std::uint16_t>((at[0] << 8) | at[1]);
}

// What decode() needs besides the data and its size. It comes from the chunks before the image
// data and is the same for the default image and each frame.
struct Format {
    int bit_depth = 0;
    int colour_type = 0;
    std::vector<std::array<std::uint8_t, 3>> palette;
    std::vector<std::uint8_t> palette_alpha;  // tRNS; opaque beyond its end
};

// Samples per pixel for PNG's colour types: grey, RGB, palette index, grey with alpha, RGBA. The 0
// for any other value is how decode() knows to refuse it.
int channels_of(int colour_type) {
    switch (colour_type) {
        case 0:
            return 1;
        case 2:
            return 3;
        case 3:
            return 1;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 0;
    }
}

// PNG's Paeth predictor: the neighbour closest to left + up - up_left. Left 10, up 20 and up_left
// 12 give 18, which is 8, 2 and 6 away, so up is chosen. Ties go to left, then up; another order
// would disagree with the encoder and spoil the rest of the image.
int paeth(int left, int up, int up_left) {
    const int estimate = left + up - up_left;
    const int to_left = std::abs(estimate - left);
    const int to_up = std::abs(estimate - up);
    const int to_up_left = std::abs(estimate - up_left);
    if (to_left <= to_up && to_left <= to_up_left) return left;
    if (to_up <= to_up_left) return up;
    return up_left;
}

// The pixels of one image (the default image or a frame), RGBA; an error
// when its data is not exactly `width` x `height` of the format.
std::string decode(const std::vector<std::uint8_t>& deflated, std::uint32_t width,
                   std::uint32_t height, const Format& format, std::vector<std::uint8_t>& rgba) {
    const int channels = channels_of(format.colour_type);
    if (channels == 0) return "an unknown colour type";
    // With 8-bit samples, the code for direct colour below can take whole bytes. Only palette
    // indices are unpacked from parts of a byte.
    if (format.colour_type != 3 && format.bit_depth != 8) return "only 8-bit direct colour";
    if (format.colour_type == 3 && format.bit_depth > 8) return "a palette deeper than 8 bits";
    const std::size_t bits_per_pixel = static_cast<std::size_t>(channels * format.bit_depth);
    // Rounded up, because each row starts on a new byte: 5 pixels of 4 bits are 20 bits and take 3
    // bytes.
    const std::size_t row_bytes = (width * bits_per_pixel + 7) / 8;
    // The byte a filter looks back to: the pixel's own size, at least one.
    const std::size_t back = std::max<std::size_t>(1, bits_per_pixel / 8);

    std::vector<std::uint8_t> rows((row_bytes + 1) * height);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return "zlib could not start";
    // zlib may declare next_in without const, but inflate() only reads from it.
    stream.next_in = const_cast<Bytef*>(deflated.data());
    stream.avail_in = static_cast<uInt>(deflated.size());
    stream.next_out = rows.data();
    stream.avail_out = static_cast<uInt>(rows.size());
    // All the input and all the room for output are there at once, so a single call with Z_FINISH
    // must reach the end of the stream.
    const int status = inflate(&stream, Z_FINISH);
    // Three ways to be wrong: the stream is damaged or too long and does not end, it ends with
    // rows left unfilled, or bytes follow its end.
    const bool whole = status == Z_STREAM_END && stream.avail_out == 0 && stream.avail_in == 0;
    // Comes before the check so that zlib's state is freed on failure too.
    inflateEnd(&stream);
    if (!whole) return "the image data does not inflate to exactly its size";

    // PNG has the row above the first one count as zeros.
    std::vector<std::uint8_t> above(row_bytes, 0);
    rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    for (std::uint32_t row = 0; row < height; ++row) {
        std::uint8_t* line = rows.data() + row * (row_bytes + 1);
        const std::uint8_t filter = line[0];
        std::uint8_t* pixels = line + 1;
        // Undone in place and from left to right, since `left` must be a byte already restored,
        // not a filtered one. The filters work on bytes and not on pixels: with 4-bit indices
        // `back` is 1, which is two pixels.
        for (std::size_t i = 0; i < row_bytes; ++i) {
            const int left = i >= back ? pixels[i - back] : 0;
            const int up = above[i];
            const int up_left = i >= back ? above[i - back] : 0;
            int predicted = 0;
            switch (filter) {
                case 0:
                    predicted = 0;
                    break;
                case 1:
                    predicted = left;
                    break;
                case 2:
                    predicted = up;
                    break;
                case 3:
                    // The sum is an int and may reach 510; wrapped to a byte before halving, it
                    // would give another average.
                    predicted = (left + up) / 2;
                    break;
                case 4:
                    predicted = paeth(left, up, up_left);
                    break;
                default:
                    return "an unknown filter";
            }
            // Wraps modulo 256, as the filter did: 250 + 10 is 260 and is stored as 4.
            pixels[i] = static_cast<std::uint8_t>(pixels[i] + predicted);
        }
        // The next row is predicted from restored bytes, so the copy is made after the whole row
        // is undone.
        std::memcpy(above.data(), pixels, row_bytes);

        for (std::uint32_t column = 0; column < width; ++column) {
            std::uint8_t* out = rgba.data() + (static_cast<std::size_t>(row) * width + column) * 4;
            if (format.colour_type == 3) {
                const std::size_t bit = column * static_cast<std::size_t>(format.bit_depth);
                // The leftmost pixel is in the highest bits. At 4 bits, column 2 starts at bit 8
                // and is shifted by 4, the upper half of byte 1; column 3 starts at bit 12 and is
                // shifted by 0, the lower half. Depths of 1, 2, 4 and 8 divide a byte evenly, so
                // an index does not straddle two.
                const int shift = 8 - format.bit_depth - static_cast<int>(bit % 8);
                const int index = (pixels[bit / 8] >> shift) & ((1 << format.bit_depth) - 1);
                if (static_cast<std::size_t>(index) >= format.palette.size()) {
                    return "an index beyond the palette";
                }
                const auto& colour = format.palette[static_cast<std::size_t>(index)];
                out[0] = colour[0];
                out[1] = colour[1];
                out[2] = colour[2];
                out[3] = static_cast<std::size_t>(index) < format.palette_alpha.size()
                             ? format.palette_alpha[static_cast<std::size_t>(index)]
                             : 255;
                continue;
            }
            const std::uint8_t* in = pixels + column * static_cast<std::size_t>(channels);
            switch (format.colour_type) {
                case 0:
                    out[0] = out[1] = out[2] = in[0];
                    out[3] = 255;
                    break;
                case 2:
                    out[0] = in[0];
                    out[1] = in[1];
                    out[2] = in[2];
                    out[3] = 255;
                    break;
                case 4:
                    out[0] = out[1] = out[2] = in[0];
                    out[3] = in[1];
                    break;
                case 6:
                    std::memcpy(out, in, 4);
                    break;
            }
        }
    }
    return "";
}

// `frame`'s pixels over the canvas in its rectangle, as its blend op says.
void draw(std::vector<std::uint8_t>& canvas, int canvas_width, const ApngFrame& frame,
          const std::vector<std::uint8_t>& pixels) {
    // Relies on the rectangle lying within the canvas and on `pixels` holding width x height RGBA
    // pixels, as decode() leaves them.
    for (std::uint32_t row = 0; row < frame.height; ++row) {
        for (std::uint32_t column = 0; column < frame.width; ++column) {
            const std::uint8_t* source = pixels.data() + (row * frame.width + column) * 4;
            std::uint8_t* target =
                canvas.data() +
                ((frame.y + row) * static_cast<std::size_t>(canvas_width) + frame.x + column) * 4;
            // Blend op 0 replaces the target, alpha included. An opaque source does the same under
            // "over", and a fully transparent one leaves the target alone, so the division below
            // has an alpha of at least 1.
            if (frame.blend_op == 0 || source[3] == 255) {
                std::memcpy(target, source, 4);
            } else if (source[3] != 0) {
                // Over, in straight alpha.
                const int alpha = source[3];
                // `under` is what still shows of the target. Alpha 128 over an opaque pixel leaves
                // 255 * 127 / 255 = 127, and 128 + 127 is opaque again; a channel of 200 over 100
                // becomes (200 * 128 + 100 * 127) / 255 = 150.
                const int under = target[3] * (255 - alpha) / 255;
                const int out_alpha = alpha + under;
                for (int c = 0; c < 3; ++c) {
                    target[c] = static_cast<std::uint8_t>((source[c] * alpha + target[c] * under) /
                                                          out_alpha);
                }
                target[3] = static_cast<std::uint8_t>(out_alpha);
            }
        }
    }
}

// Sets the frame's rectangle to transparent black and leaves the rest of the canvas as it is.
void clear(std::vector<std::uint8_t>& canvas, int canvas_width, const ApngFrame& frame) {
    for (std::uint32_t row = 0; row < frame.height; ++row) {
        std::memset(canvas.data() +
                        ((frame.y + row) * static_cast<std::size_t>(canvas_width) + frame.x) * 4,
                    0, frame.width * 4);
    }
}

ApngFile failed(ApngFile file, std::string error) {
    file.error = std::move(error);
    return file;
}

}  // namespace

ApngFile read_apng(const std::vector<std::uint8_t>& bytes, const FrameVisitor& visit) {
    ApngFile file;
    constexpr std::uint8_t SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < sizeof SIGNATURE || std::memcmp(bytes.data(), SIGNATURE, sizeof SIGNATURE)) {
        return failed(file, "no PNG signature");
    }
    Format format;
    // The frames as their chunks give them, with their data still deflated.
    struct Coded {
        // `deflated` is filled from IDAT for a default image that is a frame, and from fdAT for
        // the other frames.
        ApngFrame frame;
        std::vector<std::uint8_t> deflated;
    };
    std::vector<Coded> coded;
    // The IDAT data, decoded as a still picture only when it is not itself the first frame.
    std::vector<std::uint8_t> default_image;
    bool default_is_frame = false;
    bool seen_image_data = false;
    bool ended = false;
    // One count runs through fcTL and fdAT together, starting at 0, so a chunk of either kind that
    // is lost, doubled or moved breaks it.
    std::uint32_t next_sequence = 0;

    for (std::size_t at = sizeof SIGNATURE; !ended;) {
        if (at + 12 > bytes.size()) return failed(file, "the file ends before IEND");
        const std::uint32_t length = u32_at(bytes.data() + at);
        // The check above leaves at least 12 bytes, so the subtraction cannot go below zero, and
        // no sum with a huge length can wrap.
        if (length > bytes.size() - at - 12) return failed(file, "a chunk runs past the end");
        const std::string type(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               bytes.begin() + static_cast<std::ptrdiff_t>(at + 8));
        const std::uint8_t* data = bytes.data() + at + 8;
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), bytes.data() + at + 4, length + 4);
        if (crc != u32_at(data + length)) return failed(file, "the CRC of " + type + " is wrong");
        if (file.chunk_types.empty() && type != "IHDR") return failed(file, "IHDR is not first");
        file.chunk_types.push_back(type);
        // Moved on before the chunk is handled; `data` and `length` still mean the current chunk.
        at += 12 + length;

        // Checks the number at the head of an fcTL or fdAT and counts on. The length is tested
        // first so that four bytes are there to read. Call it once for each such chunk, as success
        // moves the count.
        const auto take_sequence = [&]() -> bool {
            if (length < 4 || u32_at(data) != next_sequence) return false;
            ++next_sequence;
            return true;
        };
        if (type == "IHDR") {
            if (length != 13) return failed(file, "IHDR is not 13 bytes");
            file.width = static_cast<int>(u32_at(data));
            file.height = static_cast<int>(u32_at(data + 4));
            file.bit_depth = format.bit_depth = data[8];
            file.colour_type = format.colour_type = data[9];
            if (data[10] != 0 || data[11] != 0) return failed(file, "an unknown method");
            if (data[12] != 0) return failed(file, "interlaced");
        } else if (type == "PLTE") {
            if (length % 3 != 0 || seen_image_data) return failed(file, "a misplaced PLTE");
            for (std::uint32_t i = 0; i < length; i += 3) {
                format.palette.push_back({data[i], data[i + 1], data[i + 2]});
            }
            file.palette = format.palette;
        } else if (type == "tRNS") {
            format.palette_alpha.assign(data, data + length);
        } else if (type == "pHYs") {
            if (length != 9 || seen_image_data) return failed(file, "a misplaced pHYs");
            file.pixels_per_unit = PixelsPerUnit{u32_at(data), u32_at(data + 4), data[8]};
        } else if (type == "acTL") {
            if (length != 8 || seen_image_data) return failed(file, "a misplaced acTL");
            file.animated = true;
            file.frames_said = u32_at(data);
            file.plays = u32_at(data + 4);
        } else if (type == "fcTL") {
            if (length != 26 || !take_sequence()) return failed(file, "an fcTL out of sequence");
            ApngFrame frame;
            frame.width = u32_at(data + 4);
            frame.height = u32_at(data + 8);
            frame.x = u32_at(data + 12);
            frame.y = u32_at(data + 16);
            frame.delay_numerator = u16_at(data + 20);
            frame.delay_denominator = u16_at(data + 22);
            frame.dispose_op = data[24];
            frame.blend_op = data[25];
            if (frame.width == 0 || frame.height == 0 ||
                frame.x + frame.width > static_cast<std::uint32_t>(file.width) ||
                frame.y + frame.height > static_cast<std::uint32_t>(file.height) ||
                frame.dispose_op > 2 || frame.blend_op > 1) {
                return failed(file, "an fcTL outside the canvas");
            }
            // An fcTL before the first IDAT makes the default image the first frame; one after it
            // begins a frame whose data comes in fdAT and leaves the flag as it is.
            if (!seen_image_data) default_is_frame = true;
            coded.push_back({frame, {}});
        } else if (type == "IDAT") {
            // Frames without the default image among them begin after the image data, so an IDAT
            // here would split that data.
            if (!coded.empty() && !default_is_frame) return failed(file, "IDAT after a frame");
            seen_image_data = true;
            default_image.insert(default_image.end(), data, data + length);
            if (default_is_frame)
                coded.back().deflated.insert(coded.back().deflated.end(), data, data + length);
        } else if (type == "fdAT") {
            // When the default image is the first frame, its data is in IDAT, so an fdAT needs a
            // second fcTL before it.
            if (!seen_image_data || coded.empty() || (default_is_frame && coded.size() == 1)) {
                return failed(file, "an fdAT without its fcTL");
            }
            if (!take_sequence()) return failed(file, "an fdAT out of sequence");
            // The first 4 bytes are the sequence number, not image data. take_sequence() has made
            // sure that they are there.
            coded.back().deflated.insert(coded.back().deflated.end(), data + 4, data + length);
        } else if (type == "IEND") {
            ended = true;
        } else if (!(type[0] & 0x20)) {
            // Bit 0x20 is what makes a letter lower-case: 'I' (0x49) lacks it, 't' (0x74) has it.
            // PNG marks a chunk as critical by an upper-case first letter, so an unknown one stops
            // the reading, while unknown ancillary chunks are passed over.
            return failed(file, "an unknown critical chunk " + type);
        }
    }
    if (!seen_image_data) return failed(file, "no IDAT");
    if (file.animated && file.frames_said != coded.size()) {
        return failed(file, "acTL counts " + std::to_string(file.frames_said) +
                                " frames, the file has " + std::to_string(coded.size()));
    }

    // An animated file may carry a default image that is no part of the animation; it goes to
    // still_picture. When it is the first frame, still_picture stays empty.
    if (!default_is_frame) {
        if (const std::string error =
                decode(default_image, static_cast<std::uint32_t>(file.width),
                       static_cast<std::uint32_t>(file.height), format, file.still_picture);
            !error.empty()) {
            return failed(file, error);
        }
    }
    // A still file ends here, with its pixels in still_picture, no frames, and the visitor not
    // called.
    if (!file.animated) {
        if (default_is_frame) return failed(file, "an fcTL without acTL");
        return file;
    }
    // The default image has the header's size, so a first frame that uses its data has to cover
    // exactly that.
    if (default_is_frame &&
        (coded.front().frame.x != 0 || coded.front().frame.y != 0 ||
         coded.front().frame.width != static_cast<std::uint32_t>(file.width) ||
         coded.front().frame.height != static_cast<std::uint32_t>(file.height))) {
        return failed(file, "the default image's frame is not the whole canvas");
    }

    std::vector<std::uint8_t> canvas(
        static_cast<std::size_t>(file.width) * static_cast<std::size_t>(file.height) * 4, 0);
    for (std::size_t i = 0; i < coded.size(); ++i) {
        ApngFrame frame = coded[i].frame;
        std::vector<std::uint8_t> pixels;
        if (const std::string error =
                decode(coded[i].deflated, frame.width, frame.height, format, pixels);
            !error.empty()) {
            return failed(file, "frame " + std::to_string(i) + ": " + error);
        }
        std::vector<std::uint8_t> before;
        // Taken before drawing, as dispose op 2 puts back what was there before this frame. The
        // copy is the whole canvas, so it is made only for that op.
        if (frame.dispose_op == 2) before = canvas;
        draw(canvas, file.width, frame, pixels);
        // Comes after drawing and before disposal, when the canvas is what a viewer would see for
        // this frame. The same canvas is drawn on again afterwards, so a visitor that wants to
        // keep a picture needs a copy.
        if (visit) visit(frame, canvas);
        // The first frame's "previous" is the canvas cleared.
        if (frame.dispose_op == 1 || (frame.dispose_op == 2 && i == 0)) {
            clear(canvas, file.width, frame);
        } else if (frame.dispose_op == 2) {
            canvas = before;
        }
        // Added only once the frame has been composed: if frame 3 fails to decode, `frames` holds
        // frames 0 to 2.
        file.frames.push_back(std::move(frame));
    }
    return file;
}

// A file that cannot be opened is reported as such; an empty one gets as far as read_apng and
// fails there for want of a signature.
ApngFile read_apng_file(const std::string& path, const FrameVisitor& visit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ApngFile file;
        file.error = "cannot open " + path;
        return file;
    }
    return read_apng(std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in),
                                               std::istreambuf_iterator<char>()},
                     visit);
}

// `picture` is RGBA row by row, and x and y must lie inside it, as nothing is checked. With a
// width of 320, pixel (7, 3) starts at (3 * 320 + 7) * 4 = 3868.
std::array<std::uint8_t, 4> rgba_at(const std::vector<std::uint8_t>& picture, int width, int x,
                                    int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(x)) *
                           4;
    return {picture[at], picture[at + 1], picture[at + 2], picture[at + 3]};
}
