#pragma once

// Whether the terminal on standard output, as TERM names it, can move the
// cursor to any cell. False when TERM is unset or unknown.
bool terminal_can_address_cursor();
