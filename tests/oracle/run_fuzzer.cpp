// libFuzzer over whole runs: any byte string is a key script (see
// key_script_from_bytes), and the run must end where the model says.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/oracle/key_script.h"
#include "tests/oracle/run_model.h"
#include "tests/oracle/script_runner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const KeyScript script = key_script_from_bytes({data, size});
    const RunEnd expected = predict_run(script);
    const RunEnd got = run_script(script);
    if (!(got == expected)) {
        std::fprintf(
            stderr,
            "the run and the model part: %s\n  model: %s at poll %ld\n  run: %s at poll %ld\n",
            script.describe().c_str(), name_of(expected.why), expected.ending_poll,
            name_of(got.why), got.ending_poll);
        std::abort();
    }
    return 0;
}
