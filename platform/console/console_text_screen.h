#pragma once

#include "platform/core/text_screen.h"

namespace console {

// The text screen of a process started from a shell: the terminal on
// standard output, when it is one, and messages on standard error.
class ConsoleTextScreen final : public TextScreen {
  public:
    void clear() override;
    void write_message(std::string_view text) override;
};

}  // namespace console
