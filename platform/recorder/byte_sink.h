#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace recorder {

// Where a file's bytes go as they are made: appended in order, and a few
// rewritten in place once known (a count at the head of the file).
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    virtual void append(std::span<const std::uint8_t> bytes) = 0;
    // Bytes appended before, from `at` on, become `bytes`.
    virtual void replace(std::size_t at, std::span<const std::uint8_t> bytes) = 0;
};

// The bytes kept in memory.
class MemoryBytes final : public ByteSink {
  public:
    void append(std::span<const std::uint8_t> bytes) override {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    }
    void replace(std::size_t at, std::span<const std::uint8_t> bytes) override {
        std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace recorder
