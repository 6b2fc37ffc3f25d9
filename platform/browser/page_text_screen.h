#pragma once

#include <string>

#include "platform/core/text_screen.h"

namespace browser {

// The text mode the program starts in and returns to, as text over the
// canvas: where the fatal path's message goes and where the tab says that
// the program has ended.
class PageTextScreen final : public TextScreen {
  public:
    void clear() override;
    void write_message(std::string_view text) override;

  private:
    std::string text_;
};

}  // namespace browser
