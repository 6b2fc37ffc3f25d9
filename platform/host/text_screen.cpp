/*
 * Homes the cursor and erases the terminal with escape codes, leaving out the string's terminating
 * null.
 */
#include "platform/host/text_screen.h"

#include <unistd.h>

void clear_text_screen() {
    if (isatty(STDOUT_FILENO) != 1) return;
    static constexpr char HOME_AND_CLEAR[] = "\033[H\033[2J";
    [[maybe_unused]] const ssize_t written =
        write(STDOUT_FILENO, HOME_AND_CLEAR, sizeof HOME_AND_CLEAR - 1);
}
