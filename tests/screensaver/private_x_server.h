#pragma once

// An Xvfb of a test's own, on a display number the server picks itself
// (-displayfd), so that tests side by side never share one; DISPLAY names it
// while it lives. Started with posix_spawn, which also runs under a cross
// build's user-mode emulator (a forked child does not).

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/saved_environment.h"

extern char** environ;

class PrivateXServer {
  public:
    // `options` after the display's: "-screen", "0", "640x480x24", ...
    explicit PrivateXServer(std::vector<std::string> options = {"-screen", "0", "1280x1024x24"}) {
        int numbers[2];
        if (pipe2(numbers, O_CLOEXEC) != 0) return;
        // The write end alone goes to the server, as the descriptor it is
        // told.
        const int for_server = fcntl(numbers[1], F_DUPFD, 3);
        close(numbers[1]);
        // setpriv has the server killed when the test process ends, however
        // it ends.
        std::vector<std::string> words = {"setpriv",   "--pdeathsig", "KILL",
                                          "Xvfb",      "-displayfd",  std::to_string(for_server),
                                          "-nolisten", "tcp",         "-noreset"};
        words.insert(words.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, "setpriv", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(for_server);
        std::string number;
        char c = 0;
        while (pid_ > 0 && read(numbers[0], &c, 1) == 1 && c != '\n') number += c;
        close(numbers[0]);
        if (!number.empty()) {
            name_ = ":" + number;
            setenv("DISPLAY", name_.c_str(), 1);
        }
    }
    ~PrivateXServer() { kill(); }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& name() const { return name_; }

    // Ends the server at once, as a crash would.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    SavedEnvironment display_{"DISPLAY", "XSCREENSAVER_WINDOW"};
    pid_t pid_ = -1;
    std::string name_;
};
