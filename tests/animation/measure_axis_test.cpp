// The axis's length and heading, as the stored single-precision bit patterns.
// Expected patterns were worked out by hand from the exact values (each sum of
// two floats is exact in double, then rounded once to single precision).
#include <gtest/gtest.h>

#include "animation/constants.h"
#include "tests/support/case_name.h"
#include "tests/support/program_run.h"

namespace {

struct AxisCase {
    const char* name;
    float start_x, start_y, end_x, end_y;
    std::uint32_t length_bits;
    std::uint32_t heading_bits;
};

class AxisGeometry : public ::testing::TestWithParam<AxisCase> {};

// Measures the axis, stopping the run at the first key poll of its drawing.
TEST_P(AxisGeometry, StoresLengthAndHeading) {
    const AxisCase& c = GetParam();
    ProgramRun run;
    set_up_display(run.platform());
    run.keys().stop_after_polls(0);
    run.animation.state.axis = {c.start_x, c.start_y, c.end_x, c.end_y, -1, -1};

    const memory::RunOutcome outcome = memory::run_until_end([&] { run.animation.measure_axis(); });

    EXPECT_FALSE(outcome.terminated);
    EXPECT_EQ(bits(run.animation.state.axis.length), c.length_bits);
    EXPECT_EQ(bits(run.animation.state.axis.heading), c.heading_bits);
}

INSTANTIATE_TEST_SUITE_P(
    Axes, AxisGeometry,
    ::testing::Values(
        // The four axes of the start-up script.
        AxisCase{"axis1_rightward", -300, 200, 300, 200, 0x44160000, 0x00000000},
        // PI_APPROX itself, not pi: the quotient is -0 and its arctangent 0.
        AxisCase{"axis2_leftward", 900, 200, 300, 200, 0x44160000, 0x40490F4F},
        AxisCase{"axis3_upward", 300, 200, 300, 800, 0x44160000, 0x3FC90F4F},
        // 1.5 * PI_APPROX, rounded down to single precision; the only 800.
        AxisCase{"axis4_downward", 300, 200, 300, -600, 0x44480000, 0x4096CB7B},
        // Diagonals: arctan(+-1) is stored (0x3F490FDB) before the corrections.
        AxisCase{"diagonal_up_right", 0, 0, 600, 600, 0x445421CD, 0x3F490FDB},
        AxisCase{"diagonal_up_left", 0, 0, -600, 600, 0x445421CD, 0x4016CB58},
        AxisCase{"diagonal_down_left", 0, 0, -600, -600, 0x445421CD, 0x407B5346},
        AxisCase{"diagonal_down_right", 0, 0, 600, -600, 0x445421CD, 0x40AFED54},
        // A tiny negative dy beside a huge dx reaches the upper end 2*PI_APPROX.
        AxisCase{"tiny_dy_below_reaches_two_pi", 0, 0, 1e6f, -0.001f, 0x49742400, 0x40C90F4F},
        // The same tiny dy to the left stays at PI_APPROX.
        AxisCase{"tiny_dy_leftward_stays_pi", 0, 0, -1e6f, -0.001f, 0x49742400, 0x40490F4F},
        // A tiny positive dy rightward: its own small arctangent, no correction.
        AxisCase{"tiny_dy_above", 0, 0, 1e6f, 0.001f, 0x49742400, 0x30897060},
        // Start equal to end: no quotient, and dy = 0 is not below zero.
        AxisCase{"start_equals_end", 5, 5, 5, 5, 0x00000000, 0x3FC90F4F}),
    CaseName{});

TEST(AxisGeometryConstants, PiApproxIsTheSinglePrecisionValueBelowPi) {
    EXPECT_EQ(bits(PI_APPROX), 0x40490F4Fu);
    EXPECT_FLOAT_EQ(PI_APPROX, 3.14155936f);
    EXPECT_LT(static_cast<double>(PI_APPROX), 3.14159265358979);
}

}  // namespace
