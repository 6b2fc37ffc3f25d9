#pragma once

// ncurses with its wide-character calls and without its function-like macros
// (`erase`, `clear`, `refresh`, `move`...), which would rewrite C++ code.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#ifndef NCURSES_NOMACROS
#define NCURSES_NOMACROS
#endif
#include <curses.h>
