#include "platform/browser/browser_keys.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <string>

#include "platform/browser/key_mapping.h"
#include "platform/browser/page.h"

namespace browser {

namespace {

BrowserKeys* current = nullptr;

EM_BOOL on_key_down(int, const EmscriptenKeyboardEvent* event, void* keys) {
    const KeyDown down{.key = event->key,
                       .ctrl = event->ctrlKey != 0,
                       .alt = event->altKey != 0,
                       .meta = event->metaKey != 0,
                       .repeat = event->repeat != 0};
    // True prevents the browser's own action (scrolling, shortcuts).
    return static_cast<BrowserKeys*>(keys)->key_down(down) ? EM_FALSE : EM_TRUE;
}

}  // namespace

BrowserKeys* open_browser_keys() {
    return current;
}

BrowserKeys::BrowserKeys() {
    current = this;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, on_key_down);
}

BrowserKeys::~BrowserKeys() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    current = nullptr;
}

bool BrowserKeys::key_down(const KeyDown& event) {
    const KeyDownMeaning meaning = meaning_of_key_down(event);
    // Fullscreen may only be asked for while the page handles a key.
    if (meaning.toggles_fullscreen) page::toggle_fullscreen();
    if (meaning.key) buffer_.push(*meaning.key);
    return !meaning.prevent_default;
}

void BrowserKeys::touch(TouchGestures::Phase phase, const TouchGestures::Touch& touch,
                        int touches_down, double shorter_side) {
    const Gesture gesture = gestures_.on_touch(phase, touch, touches_down, shorter_side);
    // Fullscreen may only be asked for while the page handles the touch.
    if (gesture.toggles_fullscreen) page::toggle_fullscreen();
    if (gesture.tap) page::toggle_controls();
    // A user who swipes knows the controls.
    if (gesture.key) page::hide_controls();
    // The browser hands touches over at fixed points of its frames, and
    // defers timers while a finger is down, so a swipe would always land in
    // the same one of a playback frame's two looks at the keyboard (the
    // second). Pressed at the next page change, its key is taken by the look
    // after the page copy, as a key typed during the copy is.
    if (gesture.key) page::press_at_page_change(std::string(*gesture.key).c_str());
}

std::optional<KeyString> BrowserKeys::poll(const KeepAnswering& keep_answering) {
    keep_answering();
    return buffer_.take();
}

void BrowserKeys::wait_for_any_key(const KeepAnswering&) {
    page::await_key(false);
}

}  // namespace browser

// The page calls this for each touch that changes (web/spindles_page.js).
extern "C" EMSCRIPTEN_KEEPALIVE void spindles_touch(int phase, double identifier, double x,
                                                    double y, double time_ms, int touches_down,
                                                    double shorter_side) {
    browser::BrowserKeys* keys = browser::open_browser_keys();
    if (keys == nullptr || phase < 0 || phase > 3) return;
    keys->touch(static_cast<browser::TouchGestures::Phase>(phase),
                {static_cast<long>(identifier), x, y, time_ms}, touches_down, shorter_side);
}
