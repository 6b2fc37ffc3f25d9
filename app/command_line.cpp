/*
 * Turns the argument strings into a CommandLine, and holds the texts printed for help, version and
 * refusal. parse_command_line copies the arguments, lets getopt_long walk them against OPTIONS
 * while flags collect what was seen, then checks leftover words and combinations before it fills
 * the result. The first problem found ends the parse through refused, with wording from refusal_of
 * where getopt_long itself objected. The scan works through getopt's global variables, so two
 * parses must not run at the same time.
 */
#include "app/command_line.h"

#include <getopt.h>

#include <array>
#include <string_view>

#include "app/version.h"

namespace {

// getopt_long's codes for the long options: beyond every character, so
// that a short option can never be taken for one.
enum OptionCode : int {
    HELP = 256,
    VERSION,
    WINDOW,
    TERMINAL,
    FULLSCREEN,
    WINDOW_KEYS,
};

// The one short option: -h, what many users type first.
constexpr char SHORT_OPTIONS[] = "h";
constexpr int SHORT_HELP = 'h';

// Each null flag pointer makes getopt_long return the code in the last field. The all-zero entry
// marks the end of the table for getopt_long, so it must stay last; loops over OPTIONS skip it by
// its null name.
constexpr std::array<option, 7> OPTIONS = {{
    {"help", no_argument, nullptr, HELP},
    {"version", no_argument, nullptr, VERSION},
    {"window", no_argument, nullptr, WINDOW},
    {"terminal", no_argument, nullptr, TERMINAL},
    {"fullscreen", no_argument, nullptr, FULLSCREEN},
    {"window-keys", no_argument, nullptr, WINDOW_KEYS},
    {nullptr, 0, nullptr, 0},
}};

std::string long_name_of(int code) {
    for (const option& known : OPTIONS) {
        if (known.name != nullptr && known.val == code) return known.name;
    }
    return "?";
}

// How many options' names begin with what was typed (getopt_long takes a
// unique beginning for the whole name).
int options_beginning_with(std::string_view typed) {
    // For "w" the count is 2, from window and window-keys; for "ver" it is 1.
    int count = 0;
    for (const option& known : OPTIONS) {
        if (known.name != nullptr && std::string_view(known.name).starts_with(typed)) ++count;
    }
    return count;
}

// The line for an option getopt_long refused; `refused` is the argument it
// was reading.
std::string refusal_of(int code, const char* refused) {
    // The code is getopt's optopt: the option's own code when a long option was given a value, the
    // character for an unknown short option, and 0 for a long name that is unknown or ambiguous.
    // So "--terminal=1" arrives here as 259 and is named from the table.
    if (code >= HELP) return "option '--" + long_name_of(code) + "' takes no value";
    if (code > 0) return std::string("unknown option '-") + static_cast<char>(code) + "'";
    const std::string_view word = refused;
    // Only the name between the dashes and any '=' is compared: "--w=1" gives "w". Without '=' the
    // count is still huge after the subtraction, and substr stops at the end of the word.
    if (word.starts_with("--") && options_beginning_with(word.substr(2, word.find('=') - 2)) > 1) {
        return "option '" + std::string(word) + "' is ambiguous";
    }
    return "unknown option '" + std::string(word) + "'";
}

// Options read before the refusal are dropped: screen and the two flags keep their defaults.
CommandLine refused(std::string error) {
    CommandLine line;
    line.action = CommandLine::Action::refuse;
    line.error = std::move(error);
    return line;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
    // getopt_long reorders its argv: it works on copies.
    std::vector<std::string> words;
    words.reserve(arguments.size() + 1);
    words.emplace_back(PROGRAM_NAME);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of words, so words must be complete by now and must not
    // change while argv is in use.
    for (std::string& word : words) argv.push_back(word.data());
    // The closing null follows the argv convention and is not counted, since argc comes from
    // words.
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    // A fresh scan each time (0 also resets glibc's own state), and no
    // message of getopt's own: the refusal is worded here.
    optind = 0;
    opterr = 0;
    bool help = false;
    bool version = false;
    bool window = false;
    bool terminal = false;
    bool fullscreen = false;
    bool window_keys = false;
    for (;;) {
        const int code = getopt_long(argc, argv.data(), SHORT_OPTIONS, OPTIONS.data(), nullptr);
        if (code == -1) break;
        switch (code) {
            case HELP:
            case SHORT_HELP:
                help = true;
                break;
            case VERSION:
                version = true;
                break;
            case WINDOW:
                window = true;
                break;
            case TERMINAL:
                terminal = true;
                break;
            case FULLSCREEN:
                fullscreen = true;
                break;
            case WINDOW_KEYS:
                window_keys = true;
                break;
            default:
                // For a refused long option optind has already moved past it, so the word at fault
                // is the one before.
                return refused(refusal_of(optopt, argv[static_cast<std::size_t>(optind - 1)]));
        }
    }
    // getopt_long leaves optind at the first word that is not an option, so a stray word is
    // refused here, after the options have been read.
    if (optind < argc) {
        return refused(std::string("unexpected argument '") +
                       argv[static_cast<std::size_t>(optind)] + "'");
    }
    // Combinations are tested after the scan, so the order of the options makes no difference.
    // They are also tested before help and version: --help together with --window and --terminal
    // is refused.
    if (window && terminal) return refused("--window and --terminal exclude each other");
    if (fullscreen && terminal) return refused("--fullscreen is for the window, not --terminal");
    // Without a window to type in, only standard input would be left to end
    // the program.
    if (window_keys && !window) return refused("--window-keys needs --window");

    CommandLine line;
    // Help wins when both --help and --version are given.
    if (help) {
        line.action = CommandLine::Action::help;
    } else if (version) {
        line.action = CommandLine::Action::version;
    }
    // At most one of these two applies, as the pair was refused above; with neither, the default
    // of window else terminal stands.
    if (window) line.screen = ScreenChoice::window_only;
    if (terminal) line.screen = ScreenChoice::terminal_only;
    line.fullscreen = fullscreen;
    line.window_keys = window_keys;
    return line;
}

// The option list here is written by hand, so a change to OPTIONS or to the combination rules
// needs a matching change in this text.
std::string usage_text() {
    return std::string("Usage: ") + PROGRAM_NAME +
           " [OPTION]...\n"
           "Four spindles of light-blue dots drawn over six pages, then played in a loop.\n"
           "In a window when there is a display, else in the terminal on standard output.\n"
           "\n"
           "  --window       only in a window; fail when none can be opened\n"
           "  --terminal     only in the terminal; fail when standard output is none\n"
           "  --fullscreen   start the window fullscreen\n"
           "  --window-keys  with --window: keys typed in the window count even when\n"
           "                 standard input is not a terminal (as from a desktop\n"
           "                 launcher); standard input is then not read\n"
           "  -h, --help     show this help and exit\n"
           "  --version      show the version and exit\n"
           "\n"
           "Keys: Left arrow slower, Right arrow faster, Enter or Esc ends (Enter while\n"
           "drawing skips to the playback); in the window F11 or Alt+Enter toggles\n"
           "fullscreen. Standard input that is not a terminal is read as the keys, one\n"
           "byte per key poll; its end ends the program.\n"
           "\n"
           "Exit status: 0 when ended by a key, the window or the end of the input;\n"
           "1 when the picture has nowhere to go or the display fails; 2 for a bad\n"
           "command line; 128 + N after signal N.\n";
}

std::string refusal_text(const std::string& error) {
    return std::string(PROGRAM_NAME) + ": " + error + "\nTry '" + PROGRAM_NAME +
           " --help' for more information.\n";
}

std::string version_text() {
    return std::string(PROGRAM_NAME) + " " + PROGRAM_VERSION + "\n";
}
