#include "platform/browser/browser_keys.h"

#include <emscripten/html5.h>

#include "platform/browser/key_mapping.h"
#include "platform/browser/page.h"

namespace browser {

namespace {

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

BrowserKeys::BrowserKeys() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, on_key_down);
}

BrowserKeys::~BrowserKeys() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
}

bool BrowserKeys::key_down(const KeyDown& event) {
    const KeyDownMeaning meaning = meaning_of_key_down(event);
    // Fullscreen may only be asked for while the page handles a key.
    if (meaning.toggles_fullscreen) page::toggle_fullscreen();
    if (meaning.key) buffer_.push(*meaning.key);
    return !meaning.prevent_default;
}

std::optional<KeyString> BrowserKeys::poll(const KeepAnswering& keep_answering) {
    keep_answering();
    return buffer_.take();
}

void BrowserKeys::wait_for_any_key(const KeepAnswering&) {
    page::await_key(false);
}

}  // namespace browser
