// Tells where a run of the program ends when FILE is its standard input, by
// the model of where a run ends, not by running the program:
//
//   spindles_input_end FILE
//
// prints one line: the bytes of FILE the run reads (every poll's byte up to
// the one that ends it), what ends it ("Esc", "Enter" or "end of input"), and
// the frames of playback it shows, separated by tabs.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/oracle/input_end.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 2;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                          std::istreambuf_iterator<char>()};
    if (file.bad()) {
        std::fprintf(stderr, "%s: error reading %s\n", argv[0], argv[1]);
        return 2;
    }
    const InputEnd end = predict_input_end(bytes);
    std::printf("%llu\t%s\t%llu\n", static_cast<unsigned long long>(end.bytes_read),
                name_of(end.why), static_cast<unsigned long long>(end.frames));
    return 0;
}
