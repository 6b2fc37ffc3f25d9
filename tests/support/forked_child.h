#pragma once

// For a test that forks a child of its own. A cross build's CTest runs the
// target's tests under qemu's user-mode emulation and names the emulator in
// SPINDLES_USER_MODE_EMULATOR; there the child of glibc's fork spins inside
// it and never returns (seen with qemu 7.2 and glibc 2.36; a bare clone and
// vfork work), so such a test is skipped, saying why. So is one that starts
// a thread: pthread_create never returns there either (seen with the same
// versions).

#include <gtest/gtest.h>

#include <cstdlib>

#define SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS()                                                  \
    do {                                                                                        \
        if (const char* emulator = std::getenv("SPINDLES_USER_MODE_EMULATOR")) {                \
            GTEST_SKIP() << "forks a child, which never runs under the user-mode emulation of " \
                         << emulator;                                                           \
        }                                                                                       \
    } while (false)

#define SKIP_WHERE_A_STARTED_THREAD_NEVER_RUNS()                                               \
    do {                                                                                       \
        if (const char* emulator = std::getenv("SPINDLES_USER_MODE_EMULATOR")) {               \
            GTEST_SKIP() << "starts a thread, which never runs under the user-mode emulation " \
                            "of "                                                              \
                         << emulator;                                                          \
        }                                                                                      \
    } while (false)
