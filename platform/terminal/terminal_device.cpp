#include "platform/terminal/terminal_device.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "platform/core/frame_pacer.h"
#include "platform/core/presenter.h"
#include "platform/core/program_ended.h"
#include "platform/core/write_all.h"
#include "platform/terminal/key_mapping.h"
#include "platform/terminal/ncurses_api.h"
#include "platform/terminal/terminal_colour.h"
#include "platform/terminal/terminal_gone.h"

namespace terminal {

namespace {

constexpr int ESCAPE_DELAY_MS = 25;
constexpr int STANDARD_COLOURS = 16;

// Why a terminal is gone.
constexpr char HUNG_UP[] = "it hung up";
constexpr char OUTPUT_FAILED[] = "it takes no more output (input/output error)";

// Braille needs UTF-8. A terminal today takes it even where the locale was
// never set (a container, a CI job), so the character type falls back to
// C.UTF-8 when the user's locale has another character set.
void use_utf8_characters() {
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// ncurses reads keys from `input`; without keys from the terminal it gets
// /dev/null, so standard input is left to the host and nothing is consumed.
std::FILE* open_input(bool keys_from_terminal) {
    const int fd = keys_from_terminal ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                                      : open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    std::FILE* input = fdopen(fd, "r");
    if (!input) close(fd);
    return input;
}

// Whether the terminal's input and settings are the program's now: not when
// a shell with job control has it (the program continued in the
// background). A terminal that is not the controlling one has no owner.
bool owns_terminal(int fd) {
    const pid_t foreground = tcgetpgrp(fd);
    return foreground == -1 || foreground == getpgrp();
}

// 0 when a descriptor can be opened now, else why not. ncurses reads the
// terminal's description from a file, and at the limit of open files that
// read fails as though there were no description.
int no_spare_descriptor() {
    const int spare = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (spare < 0) return errno;
    close(spare);
    return 0;
}

NoTerminal no_resources(const char* type, int error) {
    return {NoTerminal::Reason::no_resources, type, error};
}

bool is_lack_of_resources(int error) {
    return error == EMFILE || error == ENFILE || error == ENOMEM;
}

}  // namespace

TerminalDevice::Opening TerminalDevice::open(bool keys_from_terminal) {
    if (isatty(STDOUT_FILENO) != 1) return NoTerminal{NoTerminal::Reason::not_a_terminal, {}, 0};
    const char* const type = std::getenv("TERM");
    if (!type || !*type) return NoTerminal{NoTerminal::Reason::no_type, {}, 0};
    if (const int error = no_spare_descriptor()) return no_resources(type, error);
    TerminalDescription description = describe_terminal(STDOUT_FILENO);
    if (!description.found) return NoTerminal{NoTerminal::Reason::unknown_type, type, 0};
    // A terminal that cannot place the cursor (a dumb or hardcopy one) would
    // show the picture as one long line: it cannot provide the mode.
    if (!description.addresses_cursor) {
        return NoTerminal{NoTerminal::Reason::cannot_place_cursor, type, 0};
    }
    use_utf8_characters();
    // Caught before ncurses starts, so that it leaves these signals to us.
    auto signals = std::make_unique<TerminalSignals>();
    // The line settings as found, before ncurses changes any.
    auto restore = std::make_unique<FullScreenRestore>(description.leave_full_screen, STDOUT_FILENO,
                                                       &TerminalSignals::ends_through_loop);
    std::FILE* input = open_input(keys_from_terminal);
    if (!input) return no_resources(type, errno);
    auto output = FrameOutput::open(STDOUT_FILENO);
    int error = output ? no_spare_descriptor() : errno;
    screen* terminal = nullptr;
    if (error == 0) {
        std::fflush(stdout);
        restore->catch_signals();
        errno = 0;
        terminal = newterm(nullptr, output->ncurses_stream(), input);
        // The description was found just now, so only the lack of something
        // keeps ncurses from setting up on it.
        if (!terminal) error = is_lack_of_resources(errno) ? errno : ENOMEM;
    }
    if (!terminal) {
        std::fclose(input);
        return no_resources(type, error);
    }
    return std::unique_ptr<TerminalDevice>(
        new TerminalDevice(std::move(description), std::move(signals), std::move(restore), input,
                           std::move(output), terminal, keys_from_terminal));
}

TerminalDevice::TerminalDevice(TerminalDescription description,
                               std::unique_ptr<TerminalSignals> signals,
                               std::unique_ptr<FullScreenRestore> restore, std::FILE* input,
                               std::unique_ptr<FrameOutput> output, screen* terminal,
                               bool keys_from_terminal)
    : description_(std::move(description)),
      signals_(std::move(signals)),
      restore_(std::move(restore)),
      input_(input),
      output_(std::move(output)),
      terminal_(terminal),
      reads_keys_(keys_from_terminal) {
    set_term(terminal_);
    // Ctrl+C and Ctrl+Z keep their signals; Return arrives as 13.
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    set_escdelay(ESCAPE_DELAY_MS);
    // Never cut an update short to look for typed keys: every frame is shown.
    typeahead(-1);
    leaveok(stdscr, TRUE);
    curs_set(0);
    set_up_colours();
    // Until it has left the full screen once, ncurses takes itself for a
    // program that only moves the cursor, and flushes its output at every
    // move: a frame would be a hundred writes into the memory file. So it
    // leaves at once, where the terminal sees nothing of it and its line
    // settings stay, and enters again with the first frame.
    output_->discard([] { endwin(); });
    window_ended_ = true;
    follow_terminal_size();
    repaint();
}

TerminalDevice::~TerminalDevice() {
    if (full_screen_) leave_full_screen();
    delscreen(terminal_);
    std::fclose(input_);
}

// Leaves the full screen and puts the line settings back. Without an
// alternate screen (the Linux console) the picture is cleared away, as the
// return to text mode did on a PC. The shell may have taken the terminal back
// already (the rest of a pipeline ended on the same Ctrl+C): restoring then
// must not stop the process with SIGTTOU. Once left, there is nothing for a
// signal to restore.
void TerminalDevice::leave_full_screen() {
    sigset_t terminal_output, previous;
    sigemptyset(&terminal_output);
    sigaddset(&terminal_output, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &terminal_output, &previous);
    if (!description_.alternate_screen) {
        werase(stdscr);
        refresh_frame();
    }
    end_window();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    restore_->release_signals();
}

void TerminalDevice::end_window() {
    endwin();
    window_ended_ = true;
}

void TerminalDevice::set_up_colours() {
    if (!has_colors() || start_color() == ERR) return;
    // Sixteen colours where the terminal has them; else the eight base ones,
    // bold standing for the bright half.
    const bool sixteen = COLORS >= STANDARD_COLOURS && COLOR_PAIRS > STANDARD_COLOURS;
    if (!sixteen && COLOR_PAIRS <= 8) return;
    for (int colour = 0; colour < STANDARD_COLOURS; ++colour) {
        const int base = sixteen ? colour : colour % 8;
        const auto pair = static_cast<short>(base + 1);
        init_pair(pair, static_cast<short>(base), COLOR_BLACK);
        pair_of_colour_[colour] = pair;
        attribute_of_colour_[colour] = (!sixteen && colour >= 8) ? A_BOLD : A_NORMAL;
    }
    // Blanks, the cleared background included, start in the dots' colour:
    // on black it looks the same as any other, and needs no change of colour
    // between a dot and the gap beside it.
    wbkgdset(stdscr,
             static_cast<chtype>(' ') | static_cast<chtype>(COLOR_PAIR(pair_of_colour_[ink_])));
}

bool TerminalDevice::follow_terminal_size() {
    winsize size{};
    if (ioctl(fileno(stdout), TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
        return false;
    }
    if (size.ws_row == getmaxy(stdscr) && size.ws_col == getmaxx(stdscr)) return false;
    // ncurses queues a KEY_RESIZE of its own for this, which finds the size
    // unchanged.
    resizeterm(size.ws_row, size.ws_col);
    return true;
}

void TerminalDevice::repaint() {
    encoder_ = BrailleEncoder(getmaxx(stdscr), getmaxy(stdscr));
    // What is on the terminal now is unknown: clear it and draw every cell.
    werase(stdscr);
    clearok(curscr, TRUE);
    redraw_pending_ = true;
    shown_.assign(static_cast<std::size_t>(encoder_.columns() * encoder_.rows()), BrailleCell{});
    show(last_page_);
}

void TerminalDevice::draw_cell(int row, int column, BrailleCell cell) {
    const wchar_t text[2] = {cell.dots == 0 ? L' ' : static_cast<wchar_t>(cell.character()), 0};
    // Every colour is drawn on black, so a blank looks the same in any of
    // them: it takes the colour of the lit cell drawn before it, and dots
    // with gaps between them need no change of colour.
    if (cell.dots != 0) ink_ = cell.colour;
    cchar_t drawn{};
    setcchar(&drawn, text, static_cast<attr_t>(attribute_of_colour_[ink_]), pair_of_colour_[ink_],
             nullptr);
    // The bottom right cell reports an error (the cursor cannot move on) but
    // is drawn.
    mvwadd_wch(stdscr, row, column, &drawn);
}

void TerminalDevice::show(const Page& page) {
    if (&page != &last_page_) last_page_ = page;
    encoder_.encode(page, next_);
    const int columns = encoder_.columns();
    bool changed = redraw_pending_;
    for (std::size_t i = 0; i < next_.size(); ++i) {
        if (next_[i] == shown_[i]) continue;
        const int index = static_cast<int>(i);
        draw_cell(index / columns, index % columns, next_[i]);
        changed = true;
    }
    shown_.swap(next_);
    redraw_pending_ = false;
    if (changed) refresh_frame();
}

void TerminalDevice::refresh_frame() {
    if (!gone_.empty()) return;
    if (window_ended_) {
        // ncurses enters the full screen again and sets the line settings
        // up on the terminal itself, so this one refresh goes straight to
        // it: one update where the terminal can hold it.
        window_ended_ = false;
        write_to_terminal(description_.begin_update);
        wrefresh(stdscr);
        write_to_terminal(description_.end_update);
        return;
    }
    // A frame shows whole or not at all where the terminal can hold its
    // updates back; one that changes nothing writes nothing.
    const FrameOutput::Result result = output_->write_frame(
        [] { wrefresh(stdscr); }, description_.begin_update, description_.end_update);
    if (result.written == FrameOutput::Written::failed && result.error == EIO) {
        lose_terminal(OUTPUT_FAILED);
    }
}

void TerminalDevice::write_to_terminal(std::string_view bytes) {
    if (!write_all(fileno(stdout), bytes) && errno == EIO) lose_terminal(OUTPUT_FAILED);
}

void TerminalDevice::lose_terminal(std::string why) {
    if (gone_.empty()) gone_ = std::move(why);
}

void TerminalDevice::report_if_gone() const {
    if (!gone_.empty()) throw TerminalGone(gone_);
}

Clock::duration TerminalDevice::refresh_period() {
    return refresh_period_of(0);
}

Showing TerminalDevice::stage_page(const Page& page) {
    report_if_gone();
    // Kept as the page a repaint draws, and shown from there.
    last_page_ = page;
    return Showing::on_the_beat;
}

void TerminalDevice::show_staged() {
    show(last_page_);
    report_if_gone();
}

void TerminalDevice::show_pixels(const Page& page) {
    handle_signals();
    show(page);
    report_if_gone();
}

void TerminalDevice::prepare_for_message() {
    if (!full_screen_) return;
    leave_full_screen();
    full_screen_ = false;
}

void TerminalDevice::handle_signals() {
    signals_->clear_wake();
    if (const int signal_number = signals_->ending_signal()) {
        throw ProgramEnded::by_signal(signal_number);
    }
    // After the signals: a hang-up that is not ignored ends the program as
    // its signal.
    report_if_gone();
    if (signals_->take_suspend()) suspend();
    if (signals_->take_continue()) resume_pending_ = true;
    if (resume_pending_) resume_full_screen();
    if (signals_->take_resize() && full_screen_) {
        follow_terminal_size();
        repaint();
    }
}

void TerminalDevice::suspend() {
    // Stopped with the terminal as the shell expects it.
    if (full_screen_) leave_full_screen();
    signals_->stop_process();
    // The continue that ended the stop needs no more than what follows.
    signals_->take_continue();
    if (full_screen_) {
        restore_->catch_signals();
        follow_terminal_size();
        repaint();
    }
}

void TerminalDevice::resume_full_screen() {
    if (!full_screen_) {
        resume_pending_ = false;
        return;
    }
    if (!owns_terminal(fileno(stdout))) return;
    resume_pending_ = false;
    // Stopped from outside, the program could not leave the full screen
    // first, and whatever had the terminal meanwhile changed it: a shell
    // puts its own line settings back (keys would echo, Enter come as a line
    // feed and Esc wait in the line buffer), another full-screen program may
    // have left the alternate screen. So the full screen is left and entered
    // again, as after Ctrl+Z, in one update where the terminal can hold it.
    write_to_terminal(description_.begin_update);
    end_window();
    follow_terminal_size();
    repaint();
}

void TerminalDevice::read_keys(KeyboardBuffer* keys) {
    wint_t code = 0;
    int status = 0;
    while ((status = wget_wch(stdscr, &code)) != ERR) {
        const TerminalKey key = map_terminal_key(status == KEY_CODE_YES, code);
        switch (key.kind) {
            case TerminalKey::Kind::keystroke:
                if (keys != nullptr) keys->push(key.key);
                break;
            case TerminalKey::Kind::redraw:
                if (follow_terminal_size()) repaint();
                break;
            case TerminalKey::Kind::none:
                break;
        }
    }
}

bool TerminalDevice::reads_keys_in(EventScope scope) const {
    return scope == EventScope::all && reads_keys_ && full_screen_;
}

void TerminalDevice::handle_events(Deadline, EventScope scope, KeyboardBuffer* keys) {
    // Events are also handled without a wait of the device's (while a poll
    // waits for a byte of redirected input), when the terminal may hang up
    // with nothing drawn: then it is looked at here.
    if (!watched_) watch_terminal(timespec{}, false);
    watched_ = false;
    handle_signals();
    if (reads_keys_in(scope)) read_keys(keys);
}

EventWait TerminalDevice::wait_for_events(Deadline now, Deadline until, EventScope scope) {
    const bool there = watch_terminal(timespec_of(until - now), reads_keys_in(scope));
    watched_ = true;
    return there ? EventWait::looked : EventWait::display_gone;
}

bool TerminalDevice::watch_terminal(const timespec& timeout, bool with_keys) {
    if (!gone_.empty()) return false;
    // A hang-up of the terminal wakes the wait whatever it is for; keys
    // wake it only when it reads them: others stay in the input.
    constexpr short HANG_UP = POLLHUP | POLLERR;
    pollfd watched[3] = {
        {signals_->wake_fd(), POLLIN, 0}, {fileno(stdout), 0, 0}, {fileno(input_), POLLIN, 0}};
    ppoll(watched, with_keys ? 3 : 2, &timeout, nullptr);
    if ((watched[1].revents | watched[2].revents) & HANG_UP) lose_terminal(HUNG_UP);
    return gone_.empty();
}

TerminalOpening open_terminal(bool keys_from_terminal, Clock& clock) {
    TerminalDevice::Opening opening = TerminalDevice::open(keys_from_terminal);
    if (auto* device = std::get_if<std::unique_ptr<TerminalDevice>>(&opening)) {
        return present_on(std::move(*device), clock);
    }
    return std::get<NoTerminal>(opening);
}

}  // namespace terminal
