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
#include <string>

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

// sin and cos over the drawing's typical [-8, 8]; atan over its ratios.
template <class T, class F>
void trigonometric(benchmark::State& s, F f) {
    unary<T>(s, f, 3);
}

// Each operation once, for either type: BM_<type_name><operation>.
template <class T>
void register_operations(const std::string& type_name) {
    const auto add = [&type_name](const char* operation, auto bench) {
        benchmark::RegisterBenchmark(("BM_" + type_name + operation).c_str(), bench);
    };
    add("Add", [](benchmark::State& s) { binary<T>(s, [](T a, T b) { return a + b; }); });
    add("Subtract", [](benchmark::State& s) { binary<T>(s, [](T a, T b) { return a - b; }); });
    add("Multiply", [](benchmark::State& s) { binary<T>(s, [](T a, T b) { return a * b; }); });
    add("Divide", [](benchmark::State& s) { binary<T>(s, [](T a, T b) { return a / b; }); });
    add("Less", [](benchmark::State& s) { binary<T>(s, [](T a, T b) { return a < b ? a : b; }); });
    add("Sqrt", [](benchmark::State& s) {
        unary<T>(s, [](T a) { return extended::sqrt(extended::fabs(a)); });
    });
    add("Rint", [](benchmark::State& s) { unary<T>(s, [](T a) { return extended::rint(a); }); });
    add("ToFloat",
        [](benchmark::State& s) { unary<T>(s, [](T a) { return static_cast<float>(a); }); });
    add("ToInt", [](benchmark::State& s) { unary<T>(s, [](T a) { return static_cast<int>(a); }); });
    add("Sin", [](benchmark::State& s) {
        trigonometric<T>(s, [](T a) { return extended::sin(a / 128); });
    });
    add("Cos", [](benchmark::State& s) {
        trigonometric<T>(s, [](T a) { return extended::cos(a / 128); });
    });
    add("Atan",
        [](benchmark::State& s) { binary<T>(s, [](T a, T b) { return extended::atan(a / b); }); });
}

void BM_SoftFromFloat(benchmark::State& s) {
    unary<double>(s, [](double a) { return SoftExtended(static_cast<float>(a)); });
}
void BM_SoftFromDouble(benchmark::State& s) {
    unary<double>(s, [](double a) { return SoftExtended(a); });
}

#if LDBL_MANT_DIG == 64
// The C library's, for scale (not used by the program: their bits differ).
void BM_LibrarySinl(benchmark::State& s) {
    trigonometric<long double>(s, [](long double a) { return sinl(a / 128); });
}
void BM_LibraryAtanl(benchmark::State& s) {
    binary<long double>(s, [](long double a, long double b) { return atanl(a / b); });
}
// A huge argument: the reduction's widest window of 2/pi.
void BM_HardSinHuge(benchmark::State& s) {
    unary<long double>(s, [](long double a) { return extended::sin(a * 0x1p16000L); });
}
#endif

[[maybe_unused]] const bool registered = [] {
    register_operations<SoftExtended>("Soft");
    benchmark::RegisterBenchmark("BM_SoftFromFloat", BM_SoftFromFloat);
    benchmark::RegisterBenchmark("BM_SoftFromDouble", BM_SoftFromDouble);
#if LDBL_MANT_DIG == 64
    register_operations<long double>("Hard");
    benchmark::RegisterBenchmark("BM_LibrarySinl", BM_LibrarySinl);
    benchmark::RegisterBenchmark("BM_LibraryAtanl", BM_LibraryAtanl);
    benchmark::RegisterBenchmark("BM_HardSinHuge", BM_HardSinHuge);
#endif
    return true;
}();

}  // namespace
