#include "platform/recorder/removed_on_signal.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/core/catch_signal.h"
#include "platform/core/ending_signals.h"

namespace recorder {

namespace {

// The path the handler removes, set only while no handler can read it
// half-written: `armed` says when it is whole.
char doomed[PATH_MAX];
std::atomic<bool> armed{false};
std::vector<std::pair<int, struct sigaction>> replaced;

void remove_and_end(int signal_number) {
    if (armed.load()) unlink(doomed);
    ending_signals::end_by(signal_number);
}

}  // namespace

RemovedOnSignal::RemovedOnSignal(const std::filesystem::path& path) {
    const std::string text = path.string();
    if (armed.load()) throw std::logic_error("RemovedOnSignal: one at a time");
    if (text.size() >= sizeof doomed) throw std::length_error("RemovedOnSignal: path too long");
    std::memcpy(doomed, text.c_str(), text.size() + 1);
    armed.store(true);
    // Only where the signal would end the process: one that is ignored (as
    // nohup ignores SIGHUP) or handled already stays so.
    ending_signals::for_each([](int signal_number) {
        struct sigaction current {};
        if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) {
            return;
        }
        signal_handling::catch_signal(signal_number, remove_and_end,
                                      signal_handling::Handler::restores_and_ends);
        replaced.emplace_back(signal_number, current);
    });
}

RemovedOnSignal::~RemovedOnSignal() {
    for (const auto& [signal_number, previous] : replaced) {
        sigaction(signal_number, &previous, nullptr);
    }
    replaced.clear();
    armed.store(false);
}

}  // namespace recorder
