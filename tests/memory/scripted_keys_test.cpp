/*
 * Scripts which key arrives at which poll and checks what each poll answers: a key, an empty
 * KeyString where none waits, or nullopt once the input has ended.
 */
#include "platform/memory/scripted_keys.h"

#include <gtest/gtest.h>

namespace {

using memory::ScriptedKeys;

std::optional<KeyString> poll(ScriptedKeys& keys) {
    return keys.poll([] {});
}

TEST(ScriptedKeys, KeysArriveAtTheirPollAndWaitInOrder) {
    ScriptedKeys keys;
    keys.key_arrives(3, KeyString::ordinary('b'));
    keys.key_arrives(2, KeyString::ordinary('a'));
    // 'b' and 'c' are both due at poll 3; one poll gives one key, so 'c' waits for poll 4.
    keys.key_arrives(3, KeyString::ordinary('c'));
    EXPECT_EQ(poll(keys), KeyString{});
    EXPECT_EQ(poll(keys), KeyString::ordinary('a'));
    EXPECT_EQ(poll(keys), KeyString::ordinary('b'));
    EXPECT_EQ(poll(keys), KeyString::ordinary('c'));
    EXPECT_EQ(poll(keys), KeyString{});
}

TEST(ScriptedKeys, AFullBufferLosesTheKey) {
    ScriptedKeys keys;
    // Sixteen keys fall due at the first poll, and the buffer keeps fifteen: 1 to 15 come out, 16
    // is dropped.
    for (std::uint8_t k = 1; k <= 16; ++k) keys.key_arrives(1, KeyString::ordinary(k));
    for (std::uint8_t k = 1; k <= 15; ++k) EXPECT_EQ(poll(keys), KeyString::ordinary(k));
    EXPECT_EQ(poll(keys), KeyString{});
    EXPECT_EQ(keys.dropped_keys(), 1);
}

TEST(ScriptedKeys, TheInputEndsAtItsPollAndTheLimitStopsTheRun) {
    ScriptedKeys keys;
    keys.key_arrives(1, KeyString::ordinary('a'));
    keys.end_input_at(2);
    EXPECT_EQ(poll(keys), KeyString::ordinary('a'));
    EXPECT_EQ(poll(keys), std::nullopt);

    ScriptedKeys limited;
    limited.stop_after_polls(1);
    EXPECT_EQ(poll(limited), KeyString{});
    EXPECT_THROW(poll(limited), memory::RunStopped);
    // The poll that threw is not counted.
    EXPECT_EQ(limited.polls(), 1);
}

}  // namespace
