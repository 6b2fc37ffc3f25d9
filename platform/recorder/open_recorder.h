#pragma once

#include <filesystem>
#include <memory>

#include "platform/core/clock.h"
#include "platform/core/screen.h"
#include "platform/recorder/recording.h"

namespace recorder {

// The recorder as a screen, presented on `clock` (a VirtualClock): the run
// written to `path` as `choice` says. Throws CannotWrite when no file can be
// made beside `path`.
std::unique_ptr<Screen> open_recorder(const std::filesystem::path& path,
                                      const RecordingChoice& choice, Clock& clock);

}  // namespace recorder
