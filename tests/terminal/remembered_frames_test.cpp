// The terminal screen writes a change it wrote before from memory: the bytes
// must be those ncurses writes for that change, on every kind of terminal,
// and ncurses must be able to draw again afterwards.

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/terminal/braille_encoder.h"
#include "tests/support/case_name.h"
#include "tests/support/sync_terminfo.h"
#include "tests/support/terminal_frame_floor.h"
#include "tests/support/terminal_on_pty.h"

namespace {

using terminal_floor::playback_page;
using terminal_floor::PLAYBACK_PAGES;

// Two rounds to learn a cycle's changes (the first starts from a cleared
// screen, whose blanks are not those drawn later), then rounds from memory.
constexpr int LEARNING_FRAMES = 2 * PLAYBACK_PAGES;

// Where two runs' sections first differ, briefly.
std::string first_difference(const TerminalOutput& remembered, const TerminalOutput& drawn) {
    const std::size_t sections = std::min(remembered.sections.size(), drawn.sections.size());
    for (std::size_t section = 0; section < sections; ++section) {
        const std::string& a = remembered.sections[section];
        const std::string& b = drawn.sections[section];
        if (a == b) continue;
        std::size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
        const std::size_t from = at < 16 ? 0 : at - 16;
        return "section " + std::to_string(section) + " (" + std::to_string(a.size()) +
               " against " + std::to_string(b.size()) + " bytes) from byte " + std::to_string(at) +
               ": \"" + a.substr(from, 40) + "\" against \"" + b.substr(from, 40) + "\"";
    }
    if (remembered.sections.size() != drawn.sections.size()) return "the sections differ in number";
    return "none";
}

// The terminal the screen is on takes a new size, as a resized window's does.
void resize_own_terminal(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(STDOUT_FILENO, TIOCSWINSZ, &size);
    std::raise(SIGWINCH);
}

// Playback's page as it is.
Page as_played(const Page& page) {
    return page;
}

// Playback's page with the dots of its right half light red (EGA 12): cells
// of two colours, and blanks drawn in either.
Page in_two_colours(const Page& page) {
    constexpr std::uint8_t LIGHT_RED = 12;
    Page painted = page;
    for (std::size_t i = 0; i < painted.size(); ++i) {
        if (painted[i] != 0 && i % SCREEN_WIDTH >= SCREEN_WIDTH / 2) painted[i] = LIGHT_RED;
    }
    return painted;
}

struct TerminalKind {
    const char* name;
    const char* term;
    bool synchronized;  // the test's own description with synchronized updates
    int columns;
    int rows;
    // Resized to this after the learning rounds and rounds from memory, and
    // back after more; 0 for none.
    int resized_columns = 0;
    int resized_rows = 0;
    Page (*paint)(const Page&) = as_played;

    friend void PrintTo(const TerminalKind& kind, std::ostream* out) { *out << kind.name; }
};

class RememberedFrames : public ::testing::TestWithParam<TerminalKind> {};

// Playback's rounds with and without memory, each round a section, then the
// full screen left: every byte the same.
TEST_P(RememberedFrames, AreWhatNcursesWritesForTheSameChanges) {
    SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS();
    const TerminalKind& kind = GetParam();
    const SyncTerminfo terminfo;
    const auto play = [&kind](Screen& screen, const auto& end) {
        int frame = 0;
        const auto rounds = [&](int count) {
            for (int round = 0; round < count; ++round) {
                for (int page = 0; page < PLAYBACK_PAGES; ++page) {
                    screen.present_page(kind.paint(playback_page(frame++)));
                }
                end();
            }
        };
        rounds(LEARNING_FRAMES / PLAYBACK_PAGES + 2);
        if (kind.resized_columns > 0) {
            resize_own_terminal(kind.resized_columns, kind.resized_rows);
            rounds(3);
            resize_own_terminal(kind.columns, kind.rows);
            rounds(3);
        }
        screen.prepare_for_message();
    };
    const auto run = [&](std::size_t changes_remembered) {
        return run_terminal_on_pty(
            kind.columns, kind.rows, kind.synchronized ? SyncTerminfo::TERM : kind.term,
            kind.synchronized ? terminfo.folder() : nullptr, play, changes_remembered);
    };
    const TerminalOutput remembered = run(terminal::CHANGES_REMEMBERED);
    const TerminalOutput drawn = run(0);
    ASSERT_TRUE(remembered.ran);
    ASSERT_TRUE(drawn.ran);
    EXPECT_GT(remembered.sections.size(),
              static_cast<std::size_t>(LEARNING_FRAMES / PLAYBACK_PAGES));
    EXPECT_TRUE(remembered.sections == drawn.sections)
        << "first difference: " << first_difference(remembered, drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, RememberedFrames,
    ::testing::Values(
        // 16 colours, the cleared background erased in colour (bce).
        TerminalKind{"sixteen_colours_80x24", "xterm-256color", false, 80, 24},
        TerminalKind{"sixteen_colours_200x60", "xterm-256color", false, 200, 60},
        TerminalKind{"synchronized_200x60", nullptr, true, 200, 60},
        // No bce: ncurses clears by writing blanks from where its cursor is.
        TerminalKind{"no_colour_erase_123x37", "tmux-256color", false, 123, 37},
        // Eight colours, bright ones bold, with and without bce.
        TerminalKind{"eight_colours_81x25", "screen", false, 81, 25},
        TerminalKind{"eight_colours_colour_erase_41x13", "xterm", false, 41, 13},
        TerminalKind{"resized_synchronized", nullptr, true, 100, 30, 160, 48},
        TerminalKind{"resized_eight_colours", "screen", false, 80, 24, 33, 9},
        // Redrawn whole at the same size, which keeps what was learnt.
        TerminalKind{"redrawn_at_the_same_size", "tmux-256color", false, 90, 28, 90, 28},
        TerminalKind{"two_colours", "xterm-256color", false, 97, 31, 0, 0, in_two_colours},
        TerminalKind{"two_colours_eight_colours", "screen", false, 64, 20, 0, 0, in_two_colours}),
    CaseName{});

// A page with every pixel lit: every cell drawn, so that from there on the
// window after a page is the same whatever came before it.
Page all_lit() {
    Page page;
    page.fill(9);
    return page;
}

// A window learnt in a round is reached from another page than before, and
// the changes learnt from it are written from memory: the same bytes as
// ncurses writes, although the change before them was another.
TEST(RememberedFrames, FollowFromTheWindowNotFromTheChangeBefore) {
    SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS();
    const Page lit = all_lit();
    const auto play = [&lit](Screen& screen, const auto& end) {
        screen.present_page(lit);
        end();
        for (int frame = 0; frame < PLAYBACK_PAGES; ++frame) {
            screen.present_page(playback_page(frame));
            end();
        }
        // From the last page to the third, which only the second led to;
        // then the round on from there, every change of it learnt.
        for (int frame = 2; frame < PLAYBACK_PAGES; ++frame) {
            screen.present_page(playback_page(frame));
            end();
        }
        screen.prepare_for_message();
    };
    // Small terminals too, where the cursor's way from one change to the
    // next is short and starts where the change before left it.
    struct Size {
        int columns;
        int rows;
    };
    for (const Size size : {Size{80, 24}, Size{12, 4}, Size{9, 3}, Size{6, 2}}) {
        for (const char* term : {"xterm-256color", "tmux-256color"}) {
            const TerminalOutput remembered = run_terminal_on_pty(
                size.columns, size.rows, term, nullptr, play, terminal::CHANGES_REMEMBERED);
            const TerminalOutput drawn =
                run_terminal_on_pty(size.columns, size.rows, term, nullptr, play, 0);
            ASSERT_TRUE(remembered.ran);
            ASSERT_TRUE(drawn.ran);
            EXPECT_TRUE(remembered.sections == drawn.sections)
                << term << " at " << size.columns << "x" << size.rows
                << ", first difference: " << first_difference(remembered, drawn);
        }
    }
}

// The braille characters among the bytes: one for every lit cell written.
std::size_t braille_characters(const std::string& bytes) {
    std::size_t found = 0;
    for (std::size_t i = 0; i + 2 < bytes.size(); ++i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const auto next = static_cast<unsigned char>(bytes[i + 1]);
        if (lead == 0xE2 && next >= 0xA0 && next <= 0xA3) ++found;
    }
    return found;
}

// A playback page with its left half dark: no change of playback's shows it.
Page half_dark(const Page& page) {
    Page dark = page;
    for (std::size_t row = 0; row < SCREEN_HEIGHT; ++row) {
        for (std::size_t column = 0; column < SCREEN_WIDTH / 2; ++column) {
            dark[row * SCREEN_WIDTH + column] = 0;
        }
    }
    return dark;
}

// After frames written from memory, which ncurses did not see, a page that
// is no change it knows is drawn whole: the terminal cleared and every lit
// cell written, so that nothing ncurses took to be on screen is left out. A
// screen that never wrote from memory draws only what changed. (The
// terminal erases in colour and repeats no character, so that every lit
// cell is one braille character.)
TEST(RememberedFrames, APageOutsideTheCycleRedrawsTheWholeTerminal) {
    SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS();
    constexpr int FRAMES = LEARNING_FRAMES + 2 * PLAYBACK_PAGES;
    constexpr char TERM[] = "rxvt-unicode-256color";
    const Page outside = half_dark(playback_page(FRAMES));
    const auto play = [&](Screen& screen, const auto& end) {
        for (int frame = 0; frame < FRAMES; ++frame) screen.present_page(playback_page(frame));
        end();
        screen.present_page(outside);
    };
    const TerminalOutput remembered =
        run_terminal_on_pty(80, 24, TERM, nullptr, play, terminal::CHANGES_REMEMBERED);
    const TerminalOutput drawn = run_terminal_on_pty(80, 24, TERM, nullptr, play, 0);
    ASSERT_TRUE(remembered.ran);
    ASSERT_TRUE(drawn.ran);
    ASSERT_EQ(remembered.sections.size(), 2u);
    ASSERT_EQ(drawn.sections.size(), 2u);
    const std::vector<terminal::BrailleCell> cells =
        terminal::BrailleEncoder(80, 24).encode(outside);
    const auto lit = static_cast<std::size_t>(
        std::count_if(cells.begin(), cells.end(), [](const auto& cell) { return cell.dots != 0; }));
    ASSERT_GT(lit, 100u);
    constexpr char CLEAR[] = "\033[H\033[2J";
    EXPECT_NE(remembered.sections[1].find(CLEAR), std::string::npos);
    EXPECT_EQ(braille_characters(remembered.sections[1]), lit);
    EXPECT_EQ(drawn.sections[1].find(CLEAR), std::string::npos);
    EXPECT_LT(braille_characters(drawn.sections[1]), lit);
}

}  // namespace
