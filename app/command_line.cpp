/*
 * Turns the program's arguments into a CommandLine and builds the help, version and refusal texts.
 * The back-end table passed in and the fixed options are flattened into one list; a position in it
 * plus an offset is the code getopt_long returns, so the scan finds its option by index. The scan
 * notes which back ends, own options and modifiers were given, and checks between them wait until
 * it has ended, as options may come in any order. The first problem found ends the parse with a
 * refusal. A result points into the back-end table, which must outlive it.
 */
#include "app/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>

#include "app/version.h"

namespace {

// Options that change how one back end shows the picture.
struct Modifier {
    // Without its dashes, as getopt_long's table needs it; the messages and the help add them.
    std::string_view name;
    // The option of the back end it is for.
    std::string_view back_end;
    // Refused unless that back end's option is given too.
    bool needs_its_option;
    // Lines separated by '\n' without an indent; option_lines puts each in the text column.
    std::string_view help;
    // What it sets.
    bool CommandLine::*sets;
};

// --fullscreen may stand without --window, and is then refused only beside another back end's
// option, as in `--terminal --fullscreen`. --window-keys is refused in both cases.
constexpr Modifier MODIFIERS[] = {
    {"fullscreen", "window", false, "start the window fullscreen", &CommandLine::fullscreen},
    {"window-keys", "window", true,
     "with --window: keys typed in the window count even when\n"
     "standard input is not a terminal (as from a desktop\n"
     "launcher); standard input is then not read",
     &CommandLine::window_keys},
};

// The one short option: -h, what many users type first.
constexpr int SHORT_HELP = 'h';
// getopt_long's codes for the long options: beyond every character, so that
// a short option can never be taken for one.
constexpr int FIRST_LONG_CODE = 256;

// Every long option, in the order --help lists them: the back ends', the
// modifiers', --delay, then --self-test, --help and --version.
struct LongOption {
    // An owned string, so that c_str() gives getopt_long a terminated name; a string_view would
    // not promise that.
    std::string name;
    std::string value_name;  // empty: it takes no value
    // At most one of `back_end`, `modifier` and `own` is set, and the parser branches on which.
    // When all are null, the option is a fixed one, told by its name.
    const BackEnd* back_end = nullptr;
    const Modifier* modifier = nullptr;
    // One of `owner`'s own options.
    const BackEndOption* own = nullptr;
    // Set together with `own`: the row whose table holds it, needed to check that the right back
    // end was chosen.
    const BackEnd* owner = nullptr;
};

// An option's index in this list is its getopt_long code less FIRST_LONG_CODE, so the list must
// not be reordered between building the table and reading the codes. The entries point into `rows`
// and MODIFIERS rather than copying them.
std::vector<LongOption> long_options(std::span<const BackEnd> rows) {
    std::vector<LongOption> options;
    for (const BackEnd& row : rows) {
        options.push_back({std::string(row.option), std::string(row.value_name), &row, nullptr});
        for (const BackEndOption& own : row.options) {
            options.push_back({.name = std::string(own.name),
                               .value_name = std::string(own.value_name),
                               .own = &own,
                               .owner = &row});
        }
    }
    for (const Modifier& modifier : MODIFIERS) {
        options.push_back({std::string(modifier.name), {}, nullptr, &modifier});
    }
    // An option added here also needs a branch in parse_command_line, where whatever matches no
    // earlier branch counts as --version, and a line in usage_text.
    options.push_back({"delay", "STEPS", nullptr, nullptr});
    options.push_back({"self-test", {}, nullptr, nullptr});
    options.push_back({"help", {}, nullptr, nullptr});
    options.push_back({"version", {}, nullptr, nullptr});
    return options;
}

// Gives null when the table has no such row, so callers must allow for a modifier whose back end
// is absent.
const BackEnd* back_end_named(std::span<const BackEnd> rows, std::string_view option) {
    for (const BackEnd& row : rows) {
        if (row.option == option) return &row;
    }
    return nullptr;
}

// How many options' names begin with what was typed (getopt_long takes a
// unique beginning for the whole name).
int options_beginning_with(const std::vector<LongOption>& options, std::string_view typed) {
    return static_cast<int>(std::count_if(options.begin(), options.end(), [&](const auto& known) {
        return std::string_view(known.name).starts_with(typed);
    }));
}

// Up to 2^24, a float holds every whole number of steps.
constexpr long LARGEST_START_DELAY = 1L << 24;

// The whole text must be one decimal number from 1 to 16777216. from_chars takes no leading space
// or plus sign and reports overflow and empty text as errors; for "12x" it stops at the x, and the
// end check refuses it. Within the range the cast to float is exact.
std::optional<float> start_delay_of(std::string_view text) {
    long steps = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), steps);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (steps < 1 || steps > LARGEST_START_DELAY) return std::nullopt;
    return static_cast<float>(steps);
}

// Starts from a fresh CommandLine, so nothing read before the error is carried along.
CommandLine refused(std::string error) {
    CommandLine line;
    line.action = CommandLine::Action::refuse;
    line.error = std::move(error);
    return line;
}

// The line for an option getopt_long refused: `answer` is what it returned,
// `refused` the argument it was reading.
std::string refusal_of(const std::vector<LongOption>& options, int answer, const char* refused) {
    // getopt_long leaves the option's own code in optopt when the option was recognised but its
    // value was wrong, so the full name can be shown even if it was typed shortened. A ':' answer
    // means that the value is missing; otherwise one was given to an option that takes none, as in
    // `--help=x`.
    if (optopt >= FIRST_LONG_CODE) {
        const std::string name =
            "'--" + options[static_cast<std::size_t>(optopt - FIRST_LONG_CODE)].name + "'";
        return "option " + name + (answer == ':' ? " needs a value" : " takes no value");
    }
    // A bad short option leaves its character here. For an unknown or ambiguous long option optopt
    // is 0, and the typed word itself has to be examined.
    if (optopt > 0) return std::string("unknown option '-") + static_cast<char>(optopt) + "'";
    const std::string_view word = refused;
    // The part between the dashes and any '=' is compared. Without '=', find gives npos, and npos
    // - 2 is still large enough for substr to run to the end. `--win` begins window, window-keys
    // and window-id, so it is ambiguous.
    if (word.starts_with("--") &&
        options_beginning_with(options, word.substr(2, word.find('=') - 2)) > 1) {
        return "option '" + std::string(word) + "' is ambiguous";
    }
    return "unknown option '" + std::string(word) + "'";
}

}  // namespace

// `arguments` comes without the program's name. Errors in single options are refused during the
// scan, conflicts between options after it, and the action is chosen last, so a bad option is
// refused even when --help is given too.
CommandLine parse_command_line(const std::vector<std::string>& arguments,
                               std::span<const BackEnd> rows) {
    const std::vector<LongOption> options = long_options(rows);
    std::vector<option> table;
    // The table borrows the name pointers from `options`, which is const and lives until the
    // function returns. A null flag pointer makes getopt_long return the code instead of storing
    // it.
    for (std::size_t i = 0; i < options.size(); ++i) {
        table.push_back({options[i].name.c_str(),
                         options[i].value_name.empty() ? no_argument : required_argument, nullptr,
                         FIRST_LONG_CODE + static_cast<int>(i)});
    }
    // getopt_long finds the end of the table by this all-zero entry.
    table.push_back({nullptr, 0, nullptr, 0});

    // getopt_long reorders its argv: it works on copies.
    std::vector<std::string> words;
    words.reserve(arguments.size() + 1);
    words.emplace_back(PROGRAM_NAME);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers are taken once `words` is complete: growing the vector could move its strings,
    // and with them the characters of short ones that are stored inside the string object.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    // A fresh scan each time (0 also resets glibc's own state), no message
    // of getopt's own (the refusal is worded here), and a missing value told
    // apart from an unknown option (the leading colon).
    optind = 0;
    opterr = 0;
    bool help = false;
    bool version = false;
    bool self_test = false;
    std::vector<const BackEnd*> asked;
    std::vector<const Modifier*> modifiers;
    std::vector<const LongOption*> own_options;
    CommandLine line;
    for (;;) {
        // -h is the one short option. The index result is not asked for, since the code already
        // identifies the long option.
        const int code = getopt_long(argc, argv.data(), ":h", table.data(), nullptr);
        if (code == -1) break;
        if (code == SHORT_HELP) {
            help = true;
            continue;
        }
        // What remains below FIRST_LONG_CODE is '?' or ':', a refusal. getopt_long has already
        // stepped past a long option, so the argument it was reading is at optind - 1.
        if (code < FIRST_LONG_CODE) {
            return refused(refusal_of(options, code, argv[static_cast<std::size_t>(optind - 1)]));
        }
        const LongOption& given = options[static_cast<std::size_t>(code - FIRST_LONG_CODE)];
        if (given.back_end != nullptr) {
            // getopt_long accepts `--record=` with an empty value, so that case is refused here.
            // optarg is null for an option that takes none.
            if (optarg != nullptr && *optarg == '\0') {
                return refused("option '--" + given.name + "' needs a value");
            }
            // Repeating one back end's option is not a conflict: it is noted once, and a later
            // value replaces the earlier one, so `--record a --record b` leaves b.
            if (std::find(asked.begin(), asked.end(), given.back_end) == asked.end()) {
                asked.push_back(given.back_end);
            }
            if (optarg != nullptr) line.value = optarg;
        } else if (given.modifier != nullptr) {
            // Judged after the scan, because the back end's option may still follow.
            modifiers.push_back(given.modifier);
        } else if (given.own != nullptr) {
            // A flag is stored with an empty value; its presence in the map is what tells that it
            // was given. A repeated option keeps its last value.
            const std::string value = optarg != nullptr ? optarg : "";
            if (optarg != nullptr && value.empty()) {
                return refused("option '--" + given.name + "' needs a value");
            }
            if (given.own->refusal != nullptr) {
                if (const auto why = given.own->refusal(value)) {
                    return refused("option '--" + given.name + "': " + *why);
                }
            }
            line.options[given.name] = value;
            own_options.push_back(&given);
        } else if (given.name == "delay") {
            // The option requires a value, so optarg is not null here; an empty one fails in
            // start_delay_of.
            line.start_delay = start_delay_of(optarg);
            if (!line.start_delay) {
                return refused("option '--delay': '" + std::string(optarg) +
                               "' is not a whole number of steps from 1 to " +
                               std::to_string(LARGEST_START_DELAY));
            }
        } else if (given.name == "help") {
            help = true;
        } else if (given.name == "self-test") {
            self_test = true;
        } else {
            version = true;
        }
    }
    // getopt_long moves words that are not options behind the options, so after the scan optind is
    // at the first of them, if there is one.
    if (optind < argc) {
        return refused(std::string("unexpected argument '") +
                       argv[static_cast<std::size_t>(optind)] + "'");
    }
    if (asked.size() > 1) {
        // Named in the table's order, whatever the order typed.
        std::sort(asked.begin(), asked.end());
        // With three or more back ends asked for, the first two in the table's order are named:
        // `--terminal --window` gives "--window and --terminal exclude each other".
        return refused("--" + std::string(asked[0]->option) + " and --" +
                       std::string(asked[1]->option) + " exclude each other");
    }
    const BackEnd* back_end = asked.empty() ? nullptr : asked.front();
    // Settles the back end before the modifiers are checked. `--window-id 5` alone selects the
    // screensaver, so adding --fullscreen is then refused as being for the window. `--length 5`
    // alone does not select the recorder and is refused for lack of --record.
    for (const LongOption* own : own_options) {
        if (back_end == nullptr && own->own->asks_for_its_back_end) back_end = own->owner;
        if (back_end == own->owner) continue;
        if (back_end == nullptr) {
            return refused("--" + own->name + " needs --" + std::string(own->owner->option));
        }
        return refused("--" + own->name + " is for " + std::string(own->owner->name) + ", not --" +
                       std::string(back_end->option));
    }
    for (const Modifier* modifier : modifiers) {
        const BackEnd* its_back_end = back_end_named(rows, modifier->back_end);
        if (back_end != nullptr && back_end != its_back_end) {
            // If the table has no row for the modifier's back end, the option name stored in the
            // modifier stands in for the row's readable name.
            return refused("--" + std::string(modifier->name) + " is for " +
                           std::string(its_back_end ? its_back_end->name : modifier->back_end) +
                           ", not --" + std::string(back_end->option));
        }
        // Without its back end to show the picture, only standard input
        // would be left to end the program.
        if (modifier->needs_its_option && back_end == nullptr) {
            return refused("--" + std::string(modifier->name) + " needs --" +
                           std::string(modifier->back_end));
        }
        // `sets` is a pointer to a member, so a new flag needs a row in MODIFIERS and a bool in
        // CommandLine, but no branch here.
        line.*(modifier->sets) = true;
    }
    for (const LongOption* own : own_options) {
        if (back_end == own->owner) continue;
        if (back_end == nullptr) {
            return refused("--" + own->name + " needs --" + std::string(own->owner->option));
        }
        return refused("--" + own->name + " is for " + std::string(own->owner->name) + ", not --" +
                       std::string(back_end->option));
    }

    // When several are given, help goes before version and version before the self-test; with none
    // of them the action keeps its default.
    if (help) {
        line.action = CommandLine::Action::help;
    } else if (version) {
        line.action = CommandLine::Action::version;
    } else if (self_test) {
        line.action = CommandLine::Action::self_test;
    }
    // Null when no option chose a back end; the rows marked as tried without an option are then
    // the candidates.
    line.back_end = back_end;
    return line;
}

std::vector<std::string> long_option_names(std::span<const BackEnd> rows) {
    std::vector<std::string> names;
    for (const LongOption& known : long_options(rows)) names.push_back(known.name);
    return names;
}

namespace {

// "--window", "--record FILE".
std::string option_with_value(std::string_view name, std::string_view value_name) {
    std::string text = "--" + std::string(name);
    if (!value_name.empty()) text += " " + std::string(value_name);
    return text;
}

// Each option and what it does, the text in a column of its own.
std::string option_lines(const std::vector<std::pair<std::string, std::string_view>>& options) {
    // The longest option sets the column. With `--size WIDTHxHEIGHT`, 19 characters, the text
    // starts after 2 + 19 + 2 = 23; `--root` has 6 and is padded by 19 + 2 - 6 = 15, which reaches
    // the same column.
    std::size_t width = 0;
    for (const auto& [option, help] : options) width = std::max(width, option.size());
    const std::string indent(2 + width + 2, ' ');
    std::string lines;
    for (const auto& [option, help] : options) {
        lines += "  " + option + std::string(width + 2 - option.size(), ' ');
        std::string_view rest = help;
        for (bool first = true; !rest.empty(); first = false) {
            // On the last line find gives npos: substr then takes all that is left, and `rest` is
            // emptied to end the loop.
            const std::size_t end = rest.find('\n');
            if (!first) lines += indent;
            lines += std::string(rest.substr(0, end)) + "\n";
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        }
    }
    return lines;
}

}  // namespace

// Builds the sentence on where the picture goes and the option list from the same table the parser
// reads, so a new row shows up in both without a change here.
std::string usage_text(std::span<const BackEnd> rows) {
    std::string where;
    for (const BackEnd& row : rows) {
        if (!row.tried_without_an_option) continue;
        where += where.empty() ? std::string(row.where) : ", else " + std::string(row.where);
    }
    // The rows word their place in lower case to be joined by ", else "; the first letter is
    // raised because the result opens a sentence. With no such row the string is empty and has no
    // first character to change.
    if (!where.empty()) where[0] = static_cast<char>(std::toupper(where[0]));
    // The option texts are built here and so are owned; the help texts are views and must outlive
    // the call to option_lines.
    std::vector<std::pair<std::string, std::string_view>> options;
    for (const BackEnd& row : rows) {
        options.emplace_back(option_with_value(row.option, row.value_name), row.help);
        for (const BackEndOption& own : row.options) {
            options.emplace_back(option_with_value(own.name, own.value_name), own.help);
        }
    }
    for (const Modifier& modifier : MODIFIERS) {
        options.emplace_back(option_with_value(modifier.name, {}), modifier.help);
    }
    options.emplace_back("--delay STEPS",
                         "start the playback at STEPS idle steps a frame (23), which\n"
                         "Left arrow doubles and Right arrow halves: a\n"
                         "screensaver's speed");
    options.emplace_back("--self-test",
                         "play the drawing and a cycle of playback in memory, check\n"
                         "the pages against those pinned in this build, and exit");
    options.emplace_back("-h, --help", "show this help and exit");
    options.emplace_back("--version", "show the version and exit");
    return std::string("Usage: ") + PROGRAM_NAME +
           " [OPTION]...\n"
           "Four spindles of light-blue dots drawn over six pages, then played in a loop.\n" +
           where + ".\n\n" + option_lines(options) +
           "\n"
           "Keys: Left arrow slower, Right arrow faster, Enter or Esc ends (Enter while\n"
           "drawing skips to the playback); in the window F11 or Alt+Enter toggles\n"
           "fullscreen. Standard input that is not a terminal is read as the keys, one\n"
           "byte per key poll; its end ends the program.\n"
           "While drawing, every key but Enter is dropped; Enter in the first seconds\n"
           "plays back pages with nothing drawn on them yet, all black.\n"
           "Keys wait in a buffer of 15: held Left arrows can make a frame last minutes\n"
           "and drop an Esc typed after them; closing the window or Ctrl+C ends at once.\n"
           "\n"
           "Exit status: 0 when ended by a key, the window or the end of the input;\n"
           "1 when the picture has nowhere to go, the display fails, a recording\n"
           "cannot be written or the self-test finds a page that differs; 2 for a\n"
           "bad command line; 128 + N after signal N.\n";
}

// `error` is the bare message, without the program's name or a final line break, as
// parse_command_line stores it; both are added here.
std::string refusal_text(const std::string& error) {
    return std::string(PROGRAM_NAME) + ": " + error + "\nTry '" + PROGRAM_NAME +
           " --help' for more information.\n";
}

std::string version_text() {
    return std::string(PROGRAM_NAME) + " " + PROGRAM_VERSION + "\n";
}
