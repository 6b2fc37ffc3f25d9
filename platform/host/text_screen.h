#pragma once

// Clears the terminal on standard output, when it is one.
void clear_text_screen();
