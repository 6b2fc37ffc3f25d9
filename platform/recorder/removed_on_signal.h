#pragma once

#include <filesystem>

namespace recorder {

// While it is held, a signal that ends the process (Ctrl+C, SIGTERM, a
// crash) first removes the file at `path`, one not yet whole, and then ends
// the process as it would have. Signals that are ignored or handled stay so.
// One at a time.
class RemovedOnSignal {
  public:
    explicit RemovedOnSignal(const std::filesystem::path& path);
    ~RemovedOnSignal();
    RemovedOnSignal(const RemovedOnSignal&) = delete;
    RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;
};

}  // namespace recorder
