/*
 * Creates the recorder device, which opens its output at once, and hands it to a presenter that
 * runs on the caller's clock.
 */
#include "platform/recorder/open_recorder.h"

#include "platform/core/presenter.h"
#include "platform/recorder/recorder_device.h"

namespace recorder {

std::unique_ptr<Screen> open_recorder(const std::filesystem::path& path,
                                      const RecordingChoice& choice, Clock& clock) {
    return present_on(std::make_unique<RecorderDevice>(choice, path), clock);
}

}  // namespace recorder
