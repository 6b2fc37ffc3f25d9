/*
 * Appends messages to a string that each clear empties, so the text holds what was written since
 * the last clear, while the count of clears keeps growing.
 */
#pragma once

#include <string>

#include "platform/core/text_screen.h"

namespace memory {

// The start-up text screen, kept as text.
class RecordingTextScreen final : public TextScreen {
  public:
    void clear() override {
        ++clears_;
        text_.clear();
    }
    void write_message(std::string_view text) override { text_ += text; }

    long clears() const { return clears_; }
    const std::string& text() const { return text_; }

  private:
    long clears_ = 0;
    std::string text_;
};

}  // namespace memory
