#pragma once

#include <functional>

#include "platform/core/host.h"
#include "platform/core/program_ended.h"

// Runs `program` on `host` and turns however it ends into how the process
// ends: the program's own end (0), a signal (128 + its number, and the signal
// to end the process by), a rejected value through the fatal path (1), and
// anything unexpected as a message on the text screen and 1.
ProgramEnded run_to_exit(Host& host, TextScreen& text_screen, const std::function<void()>& program);

// How the process ends once the screen has finished what it keeps of a run
// that `end` ended by the program's own end (status 0, no signal): `end`,
// or, when finishing fails, its message on the text screen and 1, or, when
// the screen finds its display gone, the fatal path's end. Any other end is
// left as it is, and nothing is finished.
ProgramEnded finish_to_exit(Host& host, TextScreen& text_screen, ProgramEnded end);
