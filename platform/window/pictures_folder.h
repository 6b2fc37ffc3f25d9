#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace window {

// How the pictures folder is asked for: the desktop's own answer, from the
// program that tells the user's folders, given a moment to answer.
struct PicturesLookup {
    std::string program = "xdg-user-dir";
    std::chrono::milliseconds wait{1000};
};

// The folder a picture the user saves goes into: the one `program PICTURES`
// names, by an absolute path, where that is an existing folder; else the
// home folder. The lookup holds the caller for its wait at most.
std::filesystem::path pictures_folder(const PicturesLookup& lookup = {});

// The folder that the lookup's output names (one line, its end of line
// optional), when it is an absolute path of an existing folder.
std::optional<std::filesystem::path> folder_named_by(std::string_view output);

// $HOME where it is an absolute path, else the home folder the user database
// gives; the root folder when neither does.
std::filesystem::path home_folder();

}  // namespace window
