#pragma once

namespace console {

// Which of standard input, output and error were closed.
struct MissingStreams {
    bool input = false;
    bool output = false;
    bool error = false;
};

// Opens /dev/null on each of standard input, output and error that is
// closed, so that none of those numbers is taken by the next file the
// program (or a library) opens, and a closed input counts as an empty one.
// Call first thing, before anything else opens a file. Says which were
// closed: what the program must write there is lost, which is a failure.
MissingStreams open_missing_standard_streams();

}  // namespace console
