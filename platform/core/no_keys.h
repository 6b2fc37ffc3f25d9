#pragma once

#include "platform/core/key_source.h"

// No keys at all, for a back end whose input is someone else's (a
// screensaver's, whose daemon owns the keyboard): every poll finds none, so
// the drawing is followed by playback for ever; standard input is not read,
// and the fatal path has no key to wait for.
class NoKeys final : public KeySource {
  public:
    KeyboardBuffer* typed_keys() override { return nullptr; }
    std::optional<KeyString> poll(const KeepAnswering& keep_answering) override {
        keep_answering();
        return KeyString();
    }
    void wait_for_any_key(const KeepAnswering&) override {}
    bool has_keys() const override { return false; }
};
