#include "platform/console/standard_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/forked_child.h"

namespace {

bool is_dev_null(int fd) {
    struct stat of_fd {};
    struct stat of_null {};
    return fstat(fd, &of_fd) == 0 && stat("/dev/null", &of_null) == 0 &&
           of_fd.st_rdev == of_null.st_rdev && S_ISCHR(of_fd.st_mode);
}

// In a child process, so that the test's own streams are left alone: the
// child closes `closed`, calls the function, and reports by its exit status
// whether each closed stream is /dev/null now and said to have been closed,
// the others untouched, and the next file opened got a number above 2.
int run_in_child(const std::vector<int>& closed) {
    const pid_t child = fork();
    if (child == 0) {
        struct stat before[3]{};
        for (int fd = 0; fd <= 2; ++fd) fstat(fd, &before[fd]);
        for (const int fd : closed) close(fd);
        const console::MissingStreams missing = console::open_missing_standard_streams();
        const bool said_closed[] = {missing.input, missing.output, missing.error};
        for (int fd = 0; fd <= 2; ++fd) {
            const bool was_closed = std::find(closed.begin(), closed.end(), fd) != closed.end();
            if (said_closed[fd] != was_closed) _exit(40 + fd);
            if (was_closed && !is_dev_null(fd)) _exit(10 + fd);
            struct stat now {};
            if (!was_closed && (fstat(fd, &now) != 0 || now.st_ino != before[fd].st_ino)) {
                _exit(20 + fd);
            }
        }
        const int next = open("/dev/null", O_RDONLY);
        _exit(next > 2 ? 0 : 30);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StandardStreams, EachClosedOneGetsDevNullAndTheOthersStay) {
    SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS();
    const std::vector<std::vector<int>> cases = {{}, {0}, {1}, {2}, {0, 2}, {0, 1, 2}};
    for (const auto& closed : cases) {
        std::string name;
        for (const int fd : closed) name += std::to_string(fd) + " ";
        EXPECT_EQ(run_in_child(closed), 0) << "closed: " << name;
    }
}

}  // namespace
