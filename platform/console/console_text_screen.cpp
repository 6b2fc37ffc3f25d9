/*
 * Passes each message straight to standard error through `write_all`, keeping no copy.
 */
#include "platform/console/console_text_screen.h"

#include <unistd.h>

#include "platform/core/write_all.h"

namespace console {

void ConsoleTextScreen::write_message(std::string_view text) {
    write_all(STDERR_FILENO, text);
}

}  // namespace console
