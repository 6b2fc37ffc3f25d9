#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace png {

// What every PNG file starts with.
inline constexpr std::uint8_t SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Big-endian, as every number of a PNG file.
void put_u16(std::vector<std::uint8_t>& out, std::uint16_t value);
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value);

// A chunk: the length of `data`, `type`, `data`, and the CRC of type and data.
void put_chunk(std::vector<std::uint8_t>& out, std::string_view type,
               std::span<const std::uint8_t> data);

}  // namespace png
