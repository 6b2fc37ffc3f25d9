#pragma once

// Thrown by `terminate` and by anything else that ends the program (the end of
// redirected input, a closed window). It unwinds to `main`, so every back end
// restores what it changed on the way out; `main` exits with `status`.
struct ProgramEnded {
    int status = 0;
};
