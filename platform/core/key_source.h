#pragma once

#include <functional>
#include <optional>

#include "platform/core/key_string.h"
#include "platform/core/keyboard_buffer.h"

// Where the key polls' keys come from: the keyboard buffer, filled by the
// screen as keys are typed, or the bytes of redirected standard input.
class KeySource {
  public:
    // Runs while a key source waits, so that the screen keeps answering.
    using KeepAnswering = std::function<void()>;

    virtual ~KeySource() = default;

    // The buffer that keys typed on the screen go into; null when they are
    // ignored (the keys come from elsewhere).
    virtual KeyboardBuffer* typed_keys() = 0;

    // The key for one poll: at most one, empty when none waits. Nothing at
    // all when the input has ended, which ends the program.
    virtual std::optional<KeyString> poll(const KeepAnswering& keep_answering) = 0;

    // The fatal path's wait: returns once one key has been struck or the
    // input has ended. Undoes on every way out whatever it changed to wait.
    virtual void wait_for_any_key(const KeepAnswering& keep_answering) = 0;

    // Whether any key can come at all. Without one (a screensaver's input
    // is its daemon's) the fatal path says what failed in one line, asks for
    // no key and waits for none.
    virtual bool has_keys() const { return true; }
};
