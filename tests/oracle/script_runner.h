#pragma once

#include "tests/oracle/key_script.h"
#include "tests/oracle/run_model.h"

// Runs the program on the in-memory back end with the script's keys and
// tells where it ended, in the model's terms.
RunEnd run_script(const KeyScript& script);
