/*
 * Gathers successive messages in one string, because each call hands the page the whole text.
 */
#include "platform/browser/page_text_screen.h"

#include "platform/browser/page.h"

namespace browser {

void PageTextScreen::clear() {
    text_.clear();
    page::show_text("");
}

void PageTextScreen::write_message(std::string_view text) {
    text_ += text;
    page::show_text(text_.c_str());
}

}  // namespace browser
