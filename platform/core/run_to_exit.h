#pragma once

#include <functional>

#include "platform/core/host.h"

// Runs `program` on `host` and turns however it ends into the process's exit
// status: the program's own end (0), a signal (128 + its number), a rejected
// value through the fatal path (1), and anything unexpected as a message on
// the text screen and 1.
int run_to_exit(Host& host, TextScreen& text_screen, const std::function<void()>& program);
