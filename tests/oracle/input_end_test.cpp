// Where a run on redirected input ends: the model's answer on inputs worked
// out by hand, and the program in memory on the same bytes.
#include "tests/oracle/input_end.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/oracle/script_runner.h"
#include "tests/support/case_name.h"
#include "tests/support/drawing_facts.h"

namespace {

using Why = RunEnd::Why;
using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes repeated(std::uint8_t byte, std::size_t count) {
    return Bytes(count, byte);
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string describe(const InputEnd& end) {
    return std::string(name_of(end.why)) + " after " + std::to_string(end.bytes_read) + " bytes, " +
           std::to_string(end.frames) + " frames";
}

struct InputCase {
    const char* name;
    Bytes input;
    InputEnd expected;
};

class InputEndByHand : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputEndByHand, ReadsTheBytesWorkedOutByHand) {
    const InputEnd got = predict_input_end(GetParam().input);
    const InputEnd& expected = GetParam().expected;
    EXPECT_TRUE(got.why == expected.why && got.bytes_read == expected.bytes_read &&
                got.frames == expected.frames)
        << describe(got) << ", expected " << describe(expected);
}

const std::uint8_t X = 'x';
const auto DRAWING = static_cast<std::size_t>(DRAWING_POLLS);

// After an Enter as the first byte, frame k of playback takes bytes 2k and
// 2k + 1: Esc acts only as the even one, Enter only as the odd one.
INSTANTIATE_TEST_SUITE_P(
    Inputs, InputEndByHand,
    ::testing::Values(
        InputCase{"empty", {}, {Why::end_of_input, 0, 0}},
        InputCase{"esc_in_the_drawing_is_dropped", bytes_of("\x1b\x1b"), {Why::end_of_input, 2, 0}},
        InputCase{"enter_then_esc", bytes_of("\r\x1b"), {Why::esc, 2, 1}},
        InputCase{"the_rest_stays_unread", bytes_of("\r\x1b\x1b\rmore"), {Why::esc, 2, 1}},
        InputCase{"enter_at_a_first_poll_is_dropped", bytes_of("\r\r"), {Why::end_of_input, 2, 1}},
        InputCase{"enter_at_a_second_poll_ends", bytes_of("\r\r\r"), {Why::enter, 3, 1}},
        InputCase{"esc_at_a_second_poll_is_dropped", bytes_of("\rx\x1b\x1b"), {Why::esc, 4, 2}},
        InputCase{"nul_bytes_are_keys_too", repeated(0, 5), {Why::end_of_input, 5, 0}},
        // The drawing's last poll is byte 2472; playback's first is 2473.
        InputCase{"the_whole_drawing_then_esc",
                  repeated(X, DRAWING) + bytes_of("\x1b"),
                  {Why::esc, DRAWING + 1, 1}},
        InputCase{"the_whole_drawing_then_enter_at_the_second_poll",
                  repeated(X, DRAWING) + bytes_of("\r\r"),
                  {Why::enter, DRAWING + 2, 1}},
        // Beyond the first stretch of input the model looks at.
        InputCase{"esc_after_ten_thousand_bytes",
                  bytes_of("\r") + repeated(X, 9998) + bytes_of("\x1b"),
                  {Why::esc, 10000, 5000}},
        InputCase{"a_long_input_read_to_its_end",
                  repeated(X, 100000),
                  {Why::end_of_input, 100000, (100000 - DRAWING) / 2 + 1}}),
    CaseName{});

// The program in memory reads the same bytes as the model says, on inputs
// where Enter and Esc are rare enough for long runs.
struct SparseInputs {
    const char* name;
    std::size_t size;
    unsigned one_in;  // the odds of a byte being Enter, and of its being Esc
    int samples;
};

class InputEndInMemory : public ::testing::TestWithParam<SparseInputs> {};

TEST_P(InputEndInMemory, TheProgramReadsWhatTheModelSays) {
    std::uint64_t state = 12345;
    const auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<unsigned>(state >> 33);
    };
    for (int sample = 0; sample < GetParam().samples; ++sample) {
        Bytes input(GetParam().size);
        for (auto& byte : input) {
            const unsigned roll = next() % GetParam().one_in;
            byte = roll == 0   ? keys::ENTER
                   : roll == 1 ? keys::ESC
                               : static_cast<std::uint8_t>('a' + next() % 26);
        }
        const InputEnd predicted = predict_input_end(input);
        const RunEnd run = run_script(input_key_script(input));
        ASSERT_NE(run.why, Why::stopped);
        const auto read =
            static_cast<std::uint64_t>(run.ending_poll) - (run.why == Why::end_of_input ? 1 : 0);
        EXPECT_TRUE(run.why == predicted.why && read == predicted.bytes_read &&
                    run.pages_shown.size() == predicted.frames)
            << "sample " << sample << ": model " << describe(predicted) << ", run "
            << name_of(run.why) << " after " << read << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, InputEndInMemory,
                         ::testing::Values(SparseInputs{"short_ones", 300, 64, 40},
                                           SparseInputs{"around_the_drawing", 3000, 1500, 4},
                                           SparseInputs{"past_the_first_look", 5000, 5000, 2}),
                         CaseName{});

}  // namespace
