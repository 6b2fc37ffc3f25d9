// Prints one digest per kind of operation over a fixed stream of operands,
// computed through extended.h alone. Built natively (Extended the hardware's
// long double), natively with SPINDLES_SOFT_EXTENDED, and for WebAssembly
// (where long double is binary128, so Extended is SoftExtended), the three
// must print the same lines: the same bits on every target.
//
// Only raw 64-bit words from a generator written here feed the operands, so
// that nothing depends on a library's distributions.

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "numerics/extended.h"

namespace {

std::uint64_t state = 0x2545f4914f6cdd1du;

std::uint64_t next() {  // splitmix64
    std::uint64_t z = (state += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

// A finite or special extended value: the exponent near 1 half the time,
// anywhere in the range otherwise.
Extended operand() {
    const std::uint64_t r = next();
    std::uint16_t exponent = static_cast<std::uint16_t>(r & 0x7fff);
    if ((r >> 15) & 1) exponent = static_cast<std::uint16_t>(16383 - 70 + (r >> 16) % 141);
    std::uint64_t significand = next();
    if (exponent != 0) significand |= std::uint64_t{1} << 63;
    if (exponent == 0x7fff && ((r >> 40) & 1)) significand = std::uint64_t{1} << 63;
    const std::uint16_t sign = ((r >> 63) & 1) ? std::uint16_t{0x8000} : std::uint16_t{0};
    return extended::detail::FormatOf<Extended>::from_bits(
        {static_cast<std::uint16_t>(sign | exponent), significand});
}

struct Digest {
    std::uint64_t h = 1469598103934665603u;
    void word(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xff)) * 1099511628211u;
    }
    void value(Extended x) {
        const extended::detail::ExtendedBits b = extended::detail::FormatOf<Extended>::to_bits(x);
        const bool nan =
            (b.sign_exponent & 0x7fff) == 0x7fff && b.significand != (std::uint64_t{1} << 63);
        // Any NaN counts as one: its payload may differ between types.
        word(nan ? 0x7fffu : b.sign_exponent);
        word(nan ? 0u : b.significand);
    }
};

void report(const char* name, const Digest& d) {
    std::printf("%-10s %016llx\n", name, static_cast<unsigned long long>(d.h));
}

}  // namespace

int main() {
    constexpr int COUNT = 200000;
    Digest add, subtract, multiply, divide, root, whole, compare, narrow, widen;
    for (int i = 0; i < COUNT; ++i) {
        const Extended a = operand(), b = operand();
        add.value(a + b);
        subtract.value(a - b);
        multiply.value(a * b);
        divide.value(a / b);
        root.value(extended::sqrt(a));
        whole.value(extended::rint(a));
        compare.word(
            static_cast<std::uint64_t>((a < b) | (a == b) << 1 | (a > b) << 2 | (a != b) << 3));
        float f = static_cast<float>(a);
        double d = static_cast<double>(b);
        std::uint32_t fb = 0;
        std::uint64_t db = 0;
        std::memcpy(&fb, &f, 4);
        std::memcpy(&db, &d, 8);
        narrow.word(f != f ? 0x7fc00000u : fb);
        narrow.word(d != d ? 0x7ff8000000000000u : db);
        std::memcpy(&f, &db, 4);  // reinterpret random bits as a float and a double
        widen.value(extended::from(f));
        widen.value(extended::from(static_cast<double>(f) * 3.0));
    }
    Digest sine, cosine, arctangent;
    for (int i = 0; i < COUNT; ++i) {
        // Half over the drawing's [-8, 8], half over everything.
        Extended x = operand();
        if (next() & 1)
            x = extended::from(static_cast<int>(next() % 16001) - 8000) / 1000 +
                x / extended::from(1LL << 62) / extended::from(1LL << 62) /
                    extended::from(1LL << 62);
        sine.value(extended::sin(x));
        cosine.value(extended::cos(x));
        arctangent.value(extended::atan(x));
    }
    report("add", add);
    report("subtract", subtract);
    report("multiply", multiply);
    report("divide", divide);
    report("sqrt", root);
    report("rint", whole);
    report("compare", compare);
    report("narrow", narrow);
    report("widen", widen);
    report("sin", sine);
    report("cos", cosine);
    report("atan", arctangent);
    return 0;
}
