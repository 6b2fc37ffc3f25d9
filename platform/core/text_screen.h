#pragma once

#include <string_view>

// The text mode the program was started in: what `clear_screen` clears before
// the graphics mode, and where the fatal path's message goes.
class TextScreen {
  public:
    virtual ~TextScreen() = default;
    virtual void clear() = 0;
    // Lines of text, each ending in a newline, shown at once.
    virtual void write_message(std::string_view text) = 0;
};
