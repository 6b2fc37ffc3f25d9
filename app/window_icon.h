#pragma once

#include "platform/window/open_window.h"

// The program's icon for its window: the finished picture, made by the build
// (app/icon/) into a generated source.
window::WindowIcon window_icon();
