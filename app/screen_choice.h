#pragma once

#include <memory>

#include "app/back_end.h"
#include "app/command_line.h"
#include "platform/core/clock.h"
#include "platform/core/key_source.h"
#include "platform/core/screen.h"

// The screen opened at the first select_screen, paced on `clock`. With a
// back end's option, that one alone: when it cannot be had, an
// IllegalFunctionCall whose place says why. Without one, each back end
// tried without an option, in the table's order: the first that opens; one
// whose failure is said at once ends the search with it; when none opens,
// an IllegalFunctionCall whose place names the reason of every one tried
// ("in select_screen: no display: " and theirs, joined by "; "), or none
// where none has a reason (the host then takes the fatal path, "no
// display").
std::unique_ptr<Screen> open_chosen_screen(const CommandLine& line, const ScreenRequest& request,
                                           std::span<const BackEnd> rows, Clock& clock);

// Where the key polls' keys come from, as the back end the command line asks
// for takes them (or those tried without one, which take them alike), with
// standard input a terminal or not.
std::unique_ptr<KeySource> open_key_source(const CommandLine& line, std::span<const BackEnd> rows,
                                           bool standard_input_is_terminal);
