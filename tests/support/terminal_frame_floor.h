#pragma once

// The floor of what a terminal frame must write: the cells that differ
// between the page shown and the next, each written once after the shortest
// cursor move (rewriting the unchanged cells between two changes counts as a
// move too), with a colour change only where a dot's colour changes (blanks
// are the same in every colour on black). Links with the terminal back end.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/terminal/braille_encoder.h"
#include "tests/support/program_run.h"

namespace terminal_floor {

inline constexpr int PLAYBACK_PAGES = 6;

// The six pages playback shows in turn, as the whole drawing leaves them.
inline const std::array<Page, PLAYBACK_PAGES>& playback_pages() {
    static const auto pages = [] {
        auto run = std::make_unique<ProgramRun>();
        run->memory.set_recording(false);
        run->keys().stop_after_polls(DRAWING_POLLS);
        run->run_program();
        auto result = std::make_unique<std::array<Page, PLAYBACK_PAGES>>();
        for (int page = 0; page < PLAYBACK_PAGES; ++page) {
            (*result)[static_cast<std::size_t>(page)] = run->display().page(page + 1);
        }
        return result;
    }();
    return *pages;
}

// The page playback shows at its `frame`th frame, counted from 0.
inline const Page& playback_page(int frame) {
    return playback_pages()[static_cast<std::size_t>(frame % PLAYBACK_PAGES)];
}

inline std::size_t digits(int value) {
    return std::to_string(value).size();
}

// ESC [ r ; c H with its defaults left out, for the 0-based cell.
inline std::size_t cursor_position_bytes(int row, int column) {
    return 3 + (row > 0 || column > 0 ? digits(row + 1) : 0) +
           (column > 0 ? 1 + digits(column + 1) : 0);
}

// The fewest bytes that take the cursor from (row, column) to (to_row,
// to_column); `rewrite_bytes` is what rewriting the cells between costs on
// one row.
inline std::size_t cursor_move_bytes(int row, int column, int to_row, int to_column,
                                     std::size_t rewrite_bytes) {
    if (row == to_row && column == to_column) return 0;
    std::size_t best = cursor_position_bytes(to_row, to_column);
    if (row == to_row) {
        const int distance = to_column > column ? to_column - column : column - to_column;
        best = std::min(best, 3 + (distance > 1 ? digits(distance) : 0));        // CUF, CUB
        best = std::min(best, 3 + (to_column > 0 ? digits(to_column + 1) : 0));  // HPA
        if (to_column > column) best = std::min(best, rewrite_bytes);
        if (to_column == 0) best = std::min<std::size_t>(best, 1);  // CR
    } else if (to_row == row + 1) {
        if (to_column == column) best = std::min<std::size_t>(best, 1);  // LF
        if (to_column == 0) best = std::min<std::size_t>(best, 2);       // CR LF
    }
    return best;
}

inline std::size_t cell_bytes(const terminal::BrailleCell& cell) {
    return cell.dots == 0 ? 1 : 3;  // a space, or a braille character in UTF-8
}

// The floor of one frame from `shown` to `next`, from an unknown cursor.
inline std::size_t frame_floor(const std::vector<terminal::BrailleCell>& shown,
                               const std::vector<terminal::BrailleCell>& next, int columns) {
    constexpr std::size_t COLOUR_BYTES = 5;  // ESC [ 9 4 m
    std::size_t bytes = 0;
    int row = -1;
    int column = 0;
    int colour = -1;
    std::size_t rewrite_bytes = 0;
    for (std::size_t i = 0; i < next.size(); ++i) {
        const int cell_row = static_cast<int>(i) / columns;
        const int cell_column = static_cast<int>(i) % columns;
        if (cell_column == 0) rewrite_bytes = 0;
        if (next[i] == shown[i]) {
            rewrite_bytes += cell_bytes(next[i]);
            continue;
        }
        bytes += row < 0 ? cursor_position_bytes(cell_row, cell_column)
                         : cursor_move_bytes(row, column, cell_row, cell_column,
                                             cell_row == row ? rewrite_bytes : SIZE_MAX);
        if (next[i].dots != 0 && next[i].colour != colour) {
            bytes += COLOUR_BYTES;
            colour = next[i].colour;
        }
        bytes += cell_bytes(next[i]);
        row = cell_row;
        column = cell_column + 1;
        rewrite_bytes = 0;
    }
    return bytes;
}

// The mean floor of playback's six page changes on a terminal of that size.
inline double playback_floor(int columns, int rows) {
    const terminal::BrailleEncoder encoder(columns, rows);
    std::array<std::vector<terminal::BrailleCell>, PLAYBACK_PAGES> cells;
    for (std::size_t page = 0; page < PLAYBACK_PAGES; ++page) {
        encoder.encode(playback_pages()[page], cells[page]);
    }
    std::size_t total = 0;
    for (std::size_t page = 0; page < PLAYBACK_PAGES; ++page) {
        total += frame_floor(cells[page], cells[(page + 1) % PLAYBACK_PAGES], columns);
    }
    return static_cast<double>(total) / PLAYBACK_PAGES;
}

}  // namespace terminal_floor
