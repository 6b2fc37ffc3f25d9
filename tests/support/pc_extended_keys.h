#pragma once

#include <cstdint>

#include "platform/core/pc_keys.h"

// Every extended key of the PC, by its name on the keyboard: the cursor block
// and the function keys. Each host's key table is held against this list.
struct PcExtendedKey {
    const char* name;
    std::uint8_t scan_code;
};
inline constexpr PcExtendedKey PC_EXTENDED_KEYS[] = {
    {"Up", keys::SCAN_UP},         {"Down", keys::SCAN_DOWN},      {"Left", keys::SCAN_LEFT},
    {"Right", keys::SCAN_RIGHT},   {"Home", keys::SCAN_HOME},      {"End", keys::SCAN_END},
    {"PgUp", keys::SCAN_PAGE_UP},  {"PgDn", keys::SCAN_PAGE_DOWN}, {"Insert", keys::SCAN_INSERT},
    {"Delete", keys::SCAN_DELETE}, {"F1", keys::function(1)},      {"F2", keys::function(2)},
    {"F3", keys::function(3)},     {"F4", keys::function(4)},      {"F5", keys::function(5)},
    {"F6", keys::function(6)},     {"F7", keys::function(7)},      {"F8", keys::function(8)},
    {"F9", keys::function(9)},     {"F10", keys::function(10)},    {"F11", keys::function(11)},
    {"F12", keys::function(12)},
};
