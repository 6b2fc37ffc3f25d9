#include "platform/window/survival/descriptor_headroom.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/forked_child.h"

namespace window {
namespace {

// In a child, under a limit of open files a few above what it has open: the
// count it is told is how many files it can then open before the limit
// refuses one, and none is left after that. Exit 0 when so, 1 when the count
// was wrong, 2 when files were left.
TEST(FreeDescriptors, AreHowManyFilesCanStillBeOpened) {
    SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int highest = 0;
        for (int fd = 0; fd < 4096; ++fd) {
            if (fcntl(fd, F_GETFD) != -1) highest = fd;
        }
        const rlimit limit{static_cast<rlim_t>(highest + 4), static_cast<rlim_t>(highest + 4)};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(3);
        const int told = free_descriptors();
        int opened = 0;
        while (open("/dev/null", O_RDONLY) >= 0) ++opened;
        if (told != opened) _exit(1);
        _exit(free_descriptors() == 0 ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace window
