#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

// A shell script at `path` that runs `body`, for a test to stand in for a
// program the window runs.
inline void write_fake_program(const std::filesystem::path& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
}
