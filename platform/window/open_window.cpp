#include "platform/host/screen_choice.h"

// No window back end yet: every run goes on to the terminal or the fatal path.
std::unique_ptr<Screen> open_window() { return nullptr; }
