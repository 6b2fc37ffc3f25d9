/*
 * Finds the bounding rectangle of the differences from the outside in: whole rows are compared
 * first to fix top and bottom, then only the rows between them are searched for the left and right
 * edges.
 */
#include "platform/recorder/changed_area.h"

#include <algorithm>
#include <cstring>

namespace recorder {

namespace {

bool row_differs(const Page& before, const Page& after, int row) {
    const auto at = static_cast<std::size_t>(row) * SCREEN_WIDTH;
    return std::memcmp(before.data() + at, after.data() + at, SCREEN_WIDTH) != 0;
}

}  // namespace

PixelRect changed_area(const Page& before, const Page& after) {
    int top = 0;
    while (top < SCREEN_HEIGHT && !row_differs(before, after, top)) ++top;
    // Without this return, the search for the bottom of two equal pages would run past row 0.
    if (top == SCREEN_HEIGHT) return {};
    int bottom = SCREEN_HEIGHT - 1;
    while (!row_differs(before, after, bottom)) --bottom;

    // Both start off the page, so the first row is searched in full. Once columns 10 and 20 are
    // found, later rows look only left of 10 and right of 20.
    int left = SCREEN_WIDTH;
    int right = -1;
    for (int row = top; row <= bottom; ++row) {
        const auto at = static_cast<std::size_t>(row) * SCREEN_WIDTH;
        for (int column = 0; column < left; ++column) {
            if (before[at + static_cast<std::size_t>(column)] !=
                after[at + static_cast<std::size_t>(column)]) {
                left = column;
                break;
            }
        }
        for (int column = SCREEN_WIDTH - 1; column > right; --column) {
            if (before[at + static_cast<std::size_t>(column)] !=
                after[at + static_cast<std::size_t>(column)]) {
                right = column;
                break;
            }
        }
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace recorder
