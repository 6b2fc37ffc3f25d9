#pragma once

#include <stdexcept>
#include <string>

namespace terminal {

// The terminal the picture is on went away: it hung up (its window closed,
// its connection ended), or output to it fails with EIO. What the user would
// read and the key they would press are on that terminal, so this is no
// fatal path with its message and its wait for a key: what can be restored
// is, and the program ends with status 1, saying so in one line on standard
// error, which may go somewhere else (a log).
class TerminalGone : public std::runtime_error {
  public:
    explicit TerminalGone(const std::string& why)
        : std::runtime_error("the terminal went away: " + why) {}
};

}  // namespace terminal
