/*
 * Plays scripted keys by poll number: a poll moves the keys due by then into the buffer, lets the
 * caller's callback run, then takes one key.
 */
#include "platform/memory/scripted_keys.h"

#include <algorithm>

namespace memory {

void ScriptedKeys::key_arrives(long poll, KeyString key) {
    arrivals_.emplace_back(poll, key);
    std::stable_sort(arrivals_.begin() + static_cast<std::ptrdiff_t>(next_arrival_),
                     arrivals_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

void ScriptedKeys::type(std::initializer_list<KeyString> keys) {
    for (const KeyString& key : keys) key_arrives(1, key);
}

std::optional<KeyString> ScriptedKeys::poll(const KeepAnswering& keep_answering) {
    if (poll_limit_ >= 0 && polls_ >= poll_limit_) throw RunStopped{};
    ++polls_;
    // This poll is counted but delivers no keys; those due stay queued for a later poll.
    if (polls_ == end_poll_) return std::nullopt;
    while (next_arrival_ < arrivals_.size() && arrivals_[next_arrival_].first <= polls_) {
        if (!buffer_.push(arrivals_[next_arrival_].second)) ++dropped_keys_;
        ++next_arrival_;
    }
    // Run before the take, so a key it pushes through typed_keys can still answer this poll.
    keep_answering();
    return buffer_.take();
}

void ScriptedKeys::wait_for_any_key(const KeepAnswering& keep_answering) {
    ++fatal_waits_;
    keep_answering();
}

}  // namespace memory
