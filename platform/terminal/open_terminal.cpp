#include "platform/host/screen_choice.h"

// No terminal back end yet: without a window the display cannot be provided.
std::unique_ptr<Screen> open_terminal(bool) { return nullptr; }
