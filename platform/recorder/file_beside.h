#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/recorder/byte_sink.h"
#include "platform/recorder/removed_on_signal.h"

namespace recorder {

// A file that cannot be written: its path, as the user gave it, and why.
struct CannotWrite : std::runtime_error {
    CannotWrite(const std::filesystem::path& path, const std::string& reason)
        : std::runtime_error("cannot write " + path.string() + ": " + reason) {}
};

// A file written beside its name and put there whole: its bytes go to a new
// file in the same folder, which takes the name only at `keep`, once all of
// it is on the disk. Until then the name is left as it was (no file, or the
// old one), and a file that is not kept is removed, by a signal that ends
// the process too. Every failure throws CannotWrite with the name.
class FileBeside final : public ByteSink {
  public:
    explicit FileBeside(std::filesystem::path path);
    ~FileBeside() override;
    FileBeside(const FileBeside&) = delete;
    FileBeside& operator=(const FileBeside&) = delete;

    void append(std::span<const std::uint8_t> bytes) override;
    void replace(std::size_t at, std::span<const std::uint8_t> bytes) override;
    // The file takes its name.
    void keep();

    // Where the bytes go until then.
    const std::filesystem::path& beside() const { return beside_; }

  private:
    [[noreturn]] void fail(int error);

    std::filesystem::path path_;
    std::filesystem::path beside_;
    int fd_ = -1;
    // Until it is kept or removed.
    std::optional<RemovedOnSignal> removed_on_signal_;
};

}  // namespace recorder
