// The extended-precision numbers: each SoftExtended operation beside the same
// operation on the hardware's long double, and sin, cos and atan for both
// types, each over a fixed spread of operands (one operation per iteration).
// Where long double is not the x87 format (arm64), only SoftExtended's.

#include <benchmark/benchmark.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>

#include "numerics/extended.h"
#include "numerics/extended_math.h"
#include "numerics/soft_extended.h"

namespace {

constexpr std::size_t COUNT = 1024;  // a power of two, to cycle cheaply

// Operands of ordinary size, as the drawing's: magnitudes between 1/64 and 1024.
template <class T>
const std::array<T, COUNT>& operands(unsigned stream, double low = 1.0 / 64, double high = 1024) {
    static std::array<T, COUNT> values[4];
    static bool made[4] = {};
    if (!made[stream]) {
        std::mt19937_64 engine(stream);
        std::uniform_real_distribution<double> magnitude(std::log2(low), std::log2(high));
        for (T& v : values[stream]) {
            const double d = std::exp2(magnitude(engine)) * ((engine() & 1) ? 1 : -1);
            v = static_cast<T>(d) *
                static_cast<T>(1.0 + 0x1p-40 * static_cast<double>(engine() >> 40));
        }
        made[stream] = true;
    }
    return values[stream];
}

template <class T, class F>
void binary(benchmark::State& state, F f) {
    const auto& a = operands<T>(0);
    const auto& b = operands<T>(1);
    std::size_t i = 0;
    for (auto _ : state) {
        T r = f(a[i], b[i]);
        benchmark::DoNotOptimize(r);
        i = (i + 1) & (COUNT - 1);
    }
}

template <class T, class F>
void unary(benchmark::State& state, F f, unsigned stream = 2) {
    const auto& a = operands<T>(stream);
    std::size_t i = 0;
    for (auto _ : state) {
        auto r = f(a[i]);
        benchmark::DoNotOptimize(r);
        i = (i + 1) & (COUNT - 1);
    }
}

using Soft = SoftExtended;

void BM_SoftAdd(benchmark::State& s) {
    binary<Soft>(s, [](Soft a, Soft b) { return a + b; });
}
void BM_SoftSubtract(benchmark::State& s) {
    binary<Soft>(s, [](Soft a, Soft b) { return a - b; });
}
void BM_SoftMultiply(benchmark::State& s) {
    binary<Soft>(s, [](Soft a, Soft b) { return a * b; });
}
void BM_SoftDivide(benchmark::State& s) {
    binary<Soft>(s, [](Soft a, Soft b) { return a / b; });
}
void BM_SoftLess(benchmark::State& s) {
    binary<Soft>(s, [](Soft a, Soft b) { return a < b ? a : b; });
}
void BM_SoftSqrt(benchmark::State& s) {
    unary<Soft>(s, [](Soft a) { return extended::sqrt(extended::fabs(a)); });
}
void BM_SoftRint(benchmark::State& s) {
    unary<Soft>(s, [](Soft a) { return extended::rint(a); });
}
void BM_SoftToFloat(benchmark::State& s) {
    unary<Soft>(s, [](Soft a) { return static_cast<float>(a); });
}
void BM_SoftToInt(benchmark::State& s) {
    unary<Soft>(s, [](Soft a) { return static_cast<int>(a); });
}
void BM_SoftFromFloat(benchmark::State& s) {
    unary<double>(s, [](double a) { return SoftExtended(static_cast<float>(a)); });
}
void BM_SoftFromDouble(benchmark::State& s) {
    unary<double>(s, [](double a) { return SoftExtended(a); });
}

// sin and cos over the drawing's typical [-8, 8]; atan over its ratios.
template <class T, class F>
void trigonometric(benchmark::State& s, F f) {
    unary<T>(s, f, 3);
}
void BM_SoftSin(benchmark::State& s) {
    trigonometric<Soft>(s, [](Soft a) { return extended::sin(a / 128); });
}
void BM_SoftCos(benchmark::State& s) {
    trigonometric<Soft>(s, [](Soft a) { return extended::cos(a / 128); });
}
void BM_SoftAtan(benchmark::State& s) {
    binary<Soft>(s, [](Soft a, Soft b) { return extended::atan(a / b); });
}

BENCHMARK(BM_SoftAdd);
BENCHMARK(BM_SoftSubtract);
BENCHMARK(BM_SoftMultiply);
BENCHMARK(BM_SoftDivide);
BENCHMARK(BM_SoftLess);
BENCHMARK(BM_SoftSqrt);
BENCHMARK(BM_SoftRint);
BENCHMARK(BM_SoftToFloat);
BENCHMARK(BM_SoftToInt);
BENCHMARK(BM_SoftFromFloat);
BENCHMARK(BM_SoftFromDouble);
BENCHMARK(BM_SoftSin);
BENCHMARK(BM_SoftCos);
BENCHMARK(BM_SoftAtan);

#if LDBL_MANT_DIG == 64
using Hard = long double;

void BM_HardAdd(benchmark::State& s) {
    binary<Hard>(s, [](Hard a, Hard b) { return a + b; });
}
void BM_HardSubtract(benchmark::State& s) {
    binary<Hard>(s, [](Hard a, Hard b) { return a - b; });
}
void BM_HardMultiply(benchmark::State& s) {
    binary<Hard>(s, [](Hard a, Hard b) { return a * b; });
}
void BM_HardDivide(benchmark::State& s) {
    binary<Hard>(s, [](Hard a, Hard b) { return a / b; });
}
void BM_HardLess(benchmark::State& s) {
    binary<Hard>(s, [](Hard a, Hard b) { return a < b ? a : b; });
}
void BM_HardSqrt(benchmark::State& s) {
    unary<Hard>(s, [](Hard a) { return extended::sqrt(extended::fabs(a)); });
}
void BM_HardRint(benchmark::State& s) {
    unary<Hard>(s, [](Hard a) { return extended::rint(a); });
}
void BM_HardToFloat(benchmark::State& s) {
    unary<Hard>(s, [](Hard a) { return static_cast<float>(a); });
}
void BM_HardToInt(benchmark::State& s) {
    unary<Hard>(s, [](Hard a) { return static_cast<int>(a); });
}
void BM_HardSin(benchmark::State& s) {
    trigonometric<Hard>(s, [](Hard a) { return extended::sin(a / 128); });
}
void BM_HardCos(benchmark::State& s) {
    trigonometric<Hard>(s, [](Hard a) { return extended::cos(a / 128); });
}
void BM_HardAtan(benchmark::State& s) {
    binary<Hard>(s, [](Hard a, Hard b) { return extended::atan(a / b); });
}
// The C library's, for scale (not used by the program: their bits differ).
void BM_LibrarySinl(benchmark::State& s) {
    trigonometric<Hard>(s, [](Hard a) { return sinl(a / 128); });
}
void BM_LibraryAtanl(benchmark::State& s) {
    binary<Hard>(s, [](Hard a, Hard b) { return atanl(a / b); });
}
// A huge argument: the reduction's widest window of 2/pi.
void BM_HardSinHuge(benchmark::State& s) {
    unary<Hard>(s, [](Hard a) { return extended::sin(a * 0x1p16000L); });
}

BENCHMARK(BM_HardAdd);
BENCHMARK(BM_HardSubtract);
BENCHMARK(BM_HardMultiply);
BENCHMARK(BM_HardDivide);
BENCHMARK(BM_HardLess);
BENCHMARK(BM_HardSqrt);
BENCHMARK(BM_HardRint);
BENCHMARK(BM_HardToFloat);
BENCHMARK(BM_HardToInt);
BENCHMARK(BM_HardSin);
BENCHMARK(BM_HardCos);
BENCHMARK(BM_HardAtan);
BENCHMARK(BM_LibrarySinl);
BENCHMARK(BM_LibraryAtanl);
BENCHMARK(BM_HardSinHuge);
#endif

}  // namespace
