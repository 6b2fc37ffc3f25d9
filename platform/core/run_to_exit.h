#pragma once

#include <functional>

#include "platform/core/host.h"
#include "platform/core/program_ended.h"

// Runs `program` on `host` and turns however it ends into how the process
// ends: the program's own end (0, once the screen closed with its display
// still there; else the fatal path), a signal (128 + its number, and the signal
// to end the process by), a rejected value through the fatal path (1), and
// anything unexpected as a message on the text screen and 1.
ProgramEnded run_to_exit(Host& host, TextScreen& text_screen, const std::function<void()>& program);
