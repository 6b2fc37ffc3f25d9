/*
 * Picks where saved pictures go: a helper program's answer if it passes the checks, else the home
 * folder from the environment, then from the user database, then the root. A step that fails falls
 * through to the next.
 */
#include "platform/window/pictures_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/window/program_output.h"

namespace window {

namespace {

// Longer than any path the system takes.
constexpr std::size_t LONGEST_ANSWER = 4096;

}  // namespace

std::optional<std::filesystem::path> folder_named_by(std::string_view output) {
    if (output.ends_with('\n')) output.remove_suffix(1);
    // One newline has come off; another anywhere, or a NUL, refuses the answer. The length 2 keeps
    // the NUL in the set, where a plain literal would end before it.
    if (output.empty() || output.front() != '/' ||
        output.find_first_of(std::string_view("\n\0", 2)) != std::string_view::npos) {
        return std::nullopt;
    }
    const std::filesystem::path folder(output);
    std::error_code ignored;
    if (!std::filesystem::is_directory(folder, ignored)) return std::nullopt;
    return folder;
}

std::filesystem::path home_folder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> text(16384);
    if (getpwuid_r(getuid(), &entry, text.data(), text.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        // pw_dir points into `text`; the returned path copies it before `text` goes.
        return found->pw_dir;
    }
    return "/";
}

std::filesystem::path pictures_folder(const PicturesLookup& lookup) {
    if (const auto output = output_of(lookup.program, "PICTURES", lookup.wait, LONGEST_ANSWER)) {
        if (auto folder = folder_named_by(*output)) return *folder;
    }
    return home_folder();
}

}  // namespace window
