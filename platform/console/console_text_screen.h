#pragma once

#include "platform/core/text_screen.h"

namespace console {

// The text screen of a process started from a shell. It is the program's
// own surface, never the shell's screen: clearing it leaves the terminal as
// it is (a picture in the terminal clears the terminal's full screen, so
// the shell's screen comes back as it was), and messages go to standard
// error.
class ConsoleTextScreen final : public TextScreen {
  public:
    void clear() override {}
    void write_message(std::string_view text) override;
};

}  // namespace console
