#pragma once

#include <cstdint>

namespace terminal {

// The terminal's 16 standard colours are numbered differently from the EGA
// attributes: EGA puts blue in bit 0 and red in bit 2, ANSI the other way
// round, so EGA 9 (light blue) is bright blue (12) on the terminal.
constexpr std::uint8_t terminal_colour(std::uint8_t ega_attribute) {
    const auto a = static_cast<unsigned>(ega_attribute & 0x0F);
    return static_cast<std::uint8_t>((a & 0x0A) | ((a & 1U) << 2) | ((a >> 2) & 1U));
}

}  // namespace terminal
