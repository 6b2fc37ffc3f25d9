#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>

namespace window {

// Why a file could not be saved: the system's reason, as "Permission
// denied".
struct CannotSave : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Saves `bytes` as a new file in `folder`, named `name(0)`, or `name(1)`
// where a file has that name already, and so on: no file is ever replaced.
// The bytes go to a hidden file beside it first, which takes the name once
// all of them are on the disk, so that the name never holds part of the
// file; the hidden file is removed when that fails. A new file's mode is
// that of any (read and write for all, less the umask). Gives the file's
// path, or throws CannotSave.
std::filesystem::path save_new_file(const std::filesystem::path& folder,
                                    const std::function<std::string(int)>& name,
                                    std::span<const std::uint8_t> bytes);

}  // namespace window
