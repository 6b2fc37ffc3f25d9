#pragma once

#include "platform/browser/key_mapping.h"
#include "platform/browser/touch_gestures.h"
#include "platform/core/key_source.h"

namespace browser {

// Keys typed on the page, through the PC's 15-key keyboard buffer: each
// keydown event as the window maps its keys, held keys repeating as the
// system's key repeat sends them, and each swipe on a touch screen as the
// key it stands for (TouchGestures), pressed at the next page change. While one is alive it takes
// the page's keydown and touch events; Alt+Enter toggles fullscreen.
class BrowserKeys final : public KeySource {
  public:
    BrowserKeys();
    ~BrowserKeys() override;
    BrowserKeys(const BrowserKeys&) = delete;
    BrowserKeys& operator=(const BrowserKeys&) = delete;

    KeyboardBuffer* typed_keys() override { return &buffer_; }
    std::optional<KeyString> poll(const KeepAnswering& keep_answering) override;
    // Waits, asleep, for the next key pressed on the page.
    void wait_for_any_key(const KeepAnswering& keep_answering) override;

    // A keydown event: whether the browser should leave it alone.
    bool key_down(const KeyDown& event);

    // A touch that changed (TouchGestures::on_touch): a swipe ends as the key
    // it stands for (and hides the line naming the controls), a double tap
    // toggles fullscreen, a tap shows or hides that line.
    void touch(TouchGestures::Phase phase, const TouchGestures::Touch& touch, int touches_down,
               double shorter_side);

  private:
    KeyboardBuffer buffer_;
    TouchGestures gestures_;
};

// The keys the page takes now, for its touch events; null while there are
// none.
BrowserKeys* open_browser_keys();

}  // namespace browser
