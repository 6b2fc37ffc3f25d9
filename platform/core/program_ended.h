#pragma once

// Thrown by `terminate` and by anything else that ends the program (the end of
// redirected input, a closed window, a signal). It unwinds to `main`, so every
// back end restores what it changed on the way out; `main` then exits with
// `status`, or, after a signal, ends the process by that signal itself, so
// that a shell or a script sees a process killed by it (and stops a loop, or
// the rest of a script, on Ctrl+C) rather than one that exited.
struct ProgramEnded {
    int status = 0;
    // The signal that ended the program, or 0.
    int signal_number = 0;

    static ProgramEnded by_signal(int number) { return {128 + number, number}; }
};
