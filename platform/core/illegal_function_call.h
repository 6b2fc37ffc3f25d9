#pragma once

#include <stdexcept>
#include <string>

// A value the display services reject. The caller decides what follows: the
// real host takes the fatal path, a test looks at the place.
class IllegalFunctionCall : public std::runtime_error {
  public:
    explicit IllegalFunctionCall(const std::string& place) : std::runtime_error(place) {}

    // Where it failed, for example "in select_screen: page 9 out of range".
    std::string place() const { return what(); }
};
