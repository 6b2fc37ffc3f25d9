/*
 * Tests descriptors 0 to 2 and puts /dev/null on the closed ones, reporting each as closed even if
 * open() fails.
 */
#include "platform/console/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

namespace console {

MissingStreams open_missing_standard_streams() {
    MissingStreams missing;
    bool* const closed[] = {&missing.input, &missing.output, &missing.error};
    // Rising order keeps the lower numbers occupied: with only 1 closed, open() returns 1.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) continue;
        *closed[fd] = true;
        // open() takes the lowest free number, which is this one.
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
    return missing;
}

}  // namespace console
