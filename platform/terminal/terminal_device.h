#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/display_device.h"
#include "platform/terminal/braille_encoder.h"
#include "platform/terminal/frame_output.h"
#include "platform/terminal/full_screen_restore.h"
#include "platform/terminal/open_terminal.h"
#include "platform/terminal/terminal_capabilities.h"
#include "platform/terminal/terminal_colour.h"
#include "platform/terminal/terminal_signals.h"

struct screen;

namespace terminal {

// The picture in braille on the terminal on standard output, full screen,
// through ncurses. Keys come from standard input when `keys_from_terminal`;
// otherwise the terminal is only drawn on and its input is left alone.
//
// Ctrl+C, SIGTERM and SIGHUP end the program (ProgramEnded by that signal)
// from the next call; every other signal that ends a process, a crash
// included, restores the terminal before it does; Ctrl+Z leaves the full
// screen while stopped and redraws on return; a continue after a stop from
// outside sets the full screen up again; a change of size redraws at the new
// size. A terminal that goes away (it hangs up, or output to it fails with
// EIO) ends the program by TerminalGone from the next call. Paced at 60 Hz on
// the beat: a terminal has no refresh to wait for. Each frame goes to the
// terminal in one write.
class TerminalDevice final : public DisplayDevice {
  public:
    using Opening = std::variant<std::unique_ptr<TerminalDevice>, NoTerminal>;

    // The device, or why the terminal cannot be driven.
    static Opening open(bool keys_from_terminal);
    ~TerminalDevice() override;
    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;

    Clock::duration refresh_period() override;
    Showing stage_page(const Page& page) override;
    void show_staged() override;
    void show_pixels(const Page& page) override;
    void handle_events(Deadline now, EventScope scope, KeyboardBuffer* keys) override;
    EventWait wait_for_events(Deadline now, Deadline until, EventScope scope) override;
    void prepare_for_message() override;

  private:
    TerminalDevice(TerminalDescription description, std::unique_ptr<TerminalSignals> signals,
                   std::unique_ptr<FullScreenRestore> restore, std::FILE* input,
                   std::unique_ptr<FrameOutput> output, screen* terminal, bool keys_from_terminal);

    void leave_full_screen();
    void set_up_colours();
    void handle_signals();
    // Into `keys`, or nowhere when it is null.
    void read_keys(KeyboardBuffer* keys);
    // Keys are read in the wait of `scope`.
    bool reads_keys_in(EventScope scope) const;
    // Sleeps until a signal, a hang-up of the terminal, a key (when
    // `with_keys`) or `timeout`; false once the terminal is gone.
    bool watch_terminal(const timespec& timeout, bool with_keys);
    void suspend();
    // Sets the full screen up again after a stop from outside, once the
    // terminal is the program's.
    void resume_full_screen();
    // True when the size changed.
    bool follow_terminal_size();
    void repaint();
    void show(const Page& page);
    void draw_cell(int row, int column, BrailleCell cell);
    // Sends what ncurses has to draw, as one frame.
    void refresh_frame();
    // Bytes of the device's own, straight to the terminal.
    void write_to_terminal(std::string_view bytes);
    // ncurses leaves the full screen; the next refresh enters it again.
    void end_window();
    // A terminal found gone: nothing is written to it any more.
    void lose_terminal(std::string why);
    // Throws TerminalGone once the terminal is gone.
    void report_if_gone() const;

    const TerminalDescription description_;
    std::unique_ptr<TerminalSignals> signals_;
    std::unique_ptr<FullScreenRestore> restore_;
    std::FILE* input_;
    std::unique_ptr<FrameOutput> output_;
    screen* terminal_;
    const bool reads_keys_;
    bool full_screen_ = true;
    // Continued after a stop from outside; waits for the terminal.
    bool resume_pending_ = false;
    // ncurses left the full screen (endwin) and has not entered it again.
    bool window_ended_ = false;
    // Why the terminal is gone; empty while it is there.
    std::string gone_;
    // The wait just now watched the terminal, so the handling of events
    // after it need not.
    bool watched_ = false;

    BrailleEncoder encoder_{0, 0};
    std::vector<BrailleCell> shown_;
    std::vector<BrailleCell> next_;
    Page last_page_{};
    // The whole terminal is drawn again at the next show.
    bool redraw_pending_ = false;

    // How a colour is drawn: its colour pair and any extra attribute.
    short pair_of_colour_[16]{};
    // The colour blanks are drawn in: that of the last lit cell drawn, at
    // first the dots' light blue (EGA attribute 9).
    std::uint8_t ink_ = terminal_colour(9);
    unsigned long attribute_of_colour_[16]{};
};

}  // namespace terminal
