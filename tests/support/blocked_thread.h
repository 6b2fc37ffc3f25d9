#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

// Waits, up to five seconds, until the thread `tid` of this process sleeps in
// a call (a read or write with nothing to do yet), so that a signal sent to
// it then interrupts that call. False when it never does.
inline bool wait_until_blocked(pid_t tid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    const std::string stat = "/proc/self/task/" + std::to_string(tid) + "/stat";
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream file(stat);
        std::string line;
        std::getline(file, line);
        // The state follows the parenthesised command name.
        const auto name_end = line.rfind(')');
        if (name_end != std::string::npos && name_end + 2 < line.size() &&
            line[name_end + 2] == 'S') {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}
