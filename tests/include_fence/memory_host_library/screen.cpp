#include <curses.h>

#include <vector>
