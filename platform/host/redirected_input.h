#pragma once

#include <cstdint>
#include <functional>
#include <optional>

// Standard input as a source of keys when it is not a terminal: one byte per
// poll, waiting for it. `while_waiting` runs between short waits so that the
// screen keeps answering. Empty at the end of the input.
std::optional<std::uint8_t> next_input_byte(const std::function<void()>& while_waiting);

// One raw keystroke from the terminal on standard input (no echo, no line
// editing), with the line settings restored afterwards; or the next byte of
// redirected input. Empty at the end of the input.
std::optional<std::uint8_t> wait_for_any_key(bool stdin_is_terminal,
                                             const std::function<void()>& while_waiting);
