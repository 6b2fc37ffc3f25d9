#include <unistd.h>

#include <memory>

#include "animation/spindle_animation.h"
#include "app/screen_choice.h"
#include "platform/console/console_text_screen.h"
#include "platform/console/redirected_input.h"
#include "platform/console/standard_streams.h"
#include "platform/console/typed_keys.h"
#include "platform/core/host.h"
#include "platform/core/run_to_exit.h"

// Takes no command line and reads no settings.
int main() {
    console::open_missing_standard_streams();
    const bool keys_from_terminal = isatty(STDIN_FILENO) == 1;
    std::unique_ptr<KeySource> keys;
    if (keys_from_terminal) {
        keys = std::make_unique<console::TypedKeys>(STDIN_FILENO);
    } else {
        keys = std::make_unique<console::RedirectedInput>(STDIN_FILENO);
    }
    SystemClock clock;
    console::ConsoleTextScreen text_screen;
    Host host([keys_from_terminal] { return open_first_screen(keys_from_terminal); }, *keys, clock,
              text_screen);
    SpindleAnimation animation(host);
    return run_to_exit(host, text_screen, [&animation] { animation.run_program(); });
}
