// SoftExtended's + - * / and sqrt against the x87 hardware, bit for bit, over
// operands drawn from several distributions, each aimed at one way to get the
// rounding wrong. Every case draws its own random stream, named after it, so a failure comes back;
// the failing operands are printed in hex (sign and exponent : significand).
// Without the hardware, each sweep is held against the hardware's results
// recorded on x86-64 (reference_sweep.h).

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "numerics/soft_extended.h"
#include "numerics/wide_int.h"
#include "tests/numerics/extended_support.h"
#include "tests/numerics/reference_sweep.h"
#include "tests/support/case_name.h"

namespace {

using numerics_test::any_encoding;
using numerics_test::BIAS;
using numerics_test::Bits;
using numerics_test::exact;
using numerics_test::hard;
using numerics_test::Hardware;
using numerics_test::hex;
using numerics_test::INT_BIT;
using numerics_test::make;
using numerics_test::odd_with_bits;
using numerics_test::Random;
using numerics_test::ReferenceSweep;
using numerics_test::soft;
using numerics_test::stream_of;

constexpr int DRAWS = 400000;

// A normal value within 2^spread of 1.
Bits moderate(Random& r, int spread) {
    return numerics_test::random_normal(r, BIAS - spread, BIAS + spread);
}

// One unit in the last place up or down, staying in the same binade.
Bits nudge(Random& r, Bits b) {
    if (r.coin()) {
        if (b.significand != ~std::uint64_t{0}) ++b.significand;
    } else if (b.significand != INT_BIT) {
        --b.significand;
    }
    return b;
}

using Pair = std::pair<Bits, Bits>;

Pair random_bits(Random& r) {
    return {any_encoding(r), any_encoding(r)};
}

Pair near_one(Random& r) {
    return {moderate(r, 70), moderate(r, 70)};
}

// Nearly equal magnitudes: sums of opposite signs cancel most of their bits.
Pair close_operands(Random& r) {
    const Bits a = moderate(r, 40);
    Bits b = a;
    const std::uint64_t delta = r.bits() >> r.between(1, 63);
    b.significand = r.coin() ? a.significand + delta : a.significand - delta;
    if ((b.significand & INT_BIT) == 0) b.significand |= INT_BIT;
    if (r.one_in(4)) b.sign_exponent = static_cast<std::uint16_t>(b.sign_exponent - 1);
    b.sign_exponent =
        static_cast<std::uint16_t>((b.sign_exponent & 0x7fff) | (r.coin() ? 0x8000 : 0));
    return r.coin() ? Pair{a, b} : Pair{b, a};
}

// a + b exactly halfway between two neighbours: b's last bit one place
// below a's, and every bit of b within a's reach. Sometimes nudged off it.
Pair halfway_sums(Random& r) {
    const Bits a = moderate(r, 2000);
    const int lead = (a.sign_exponent & 0x7fff) - BIAS;
    const int width = static_cast<int>(r.between(1, 63));
    const std::uint64_t tail = odd_with_bits(r, width);
    // b = tail * 2^(lead - 64): its leading bit is at lead - 64 + width - 1.
    Bits b = make(r.coin(), BIAS + lead - 65 + width, tail << (64 - width));
    if (r.one_in(4)) b = nudge(r, b);
    return r.coin() ? Pair{a, b} : Pair{b, a};
}

// a * b exactly halfway: odd significands whose product has one bit more
// than the result keeps, either 65 bits in the normal range or a product
// that lands on the denormal grid's half step. Sometimes nudged off it.
Pair halfway_products(Random& r) {
    std::uint64_t x = 0, y = 0;
    int product_bits = 0;
    const bool denormal = r.coin();
    do {
        const int wx = static_cast<int>(r.between(2, 64));
        const int wy_max = std::min(64, 66 - wx);
        const int wy =
            static_cast<int>(r.between(std::max(2, wy_max - (denormal ? 40 : 1)), wy_max));
        x = odd_with_bits(r, wx);
        y = odd_with_bits(r, wy);
        const auto p = extended::detail::multiply(x, y);
        product_bits = p.hi != 0 ? 128 - std::countl_zero(p.hi) : 64 - std::countl_zero(p.lo);
    } while (denormal ? product_bits > 65 : product_bits != 65);
    const int wx = numerics_test::bit_length(x), wy = numerics_test::bit_length(y);
    // x * 2^sx times y * 2^sy: in the normal range anywhere; on the denormal
    // grid the product's last bit must be worth 2^-16446, half its step.
    const int sx = denormal ? static_cast<int>(r.between(-9000, -7000))
                            : static_cast<int>(r.between(-300, 300));
    const int sy = denormal ? -16446 - sx : static_cast<int>(r.between(-300, 300));
    Bits a = exact(r.coin(), sx + wx - 1, x << (64 - wx));
    Bits b = exact(r.coin(), sy + wy - 1, y << (64 - wy));
    if (r.one_in(4)) a = nudge(r, a);
    return {a, b};
}

// a / b exact: on the denormal grid's half step (the only place a quotient
// can tie), or exactly representable in the normal range.
Pair exact_quotients(Random& r) {
    std::uint64_t h = 0, d = 0, n = 0;
    do {
        const int wh = static_cast<int>(r.between(1, 63));
        const int wd = static_cast<int>(r.between(1, 64 - wh));
        h = odd_with_bits(r, wh);
        d = odd_with_bits(r, wd);
        const auto p = extended::detail::multiply(h, d);
        if (p.hi != 0) continue;
        n = p.lo;
    } while (n == 0);
    const int wn = numerics_test::bit_length(n), wd = numerics_test::bit_length(d);
    const bool denormal = r.coin();
    // n * 2^sn / (d * 2^sd) = h * 2^(sn - sd).
    const int sn = static_cast<int>(r.between(-16000, -300));
    const int sd = denormal ? sn + 16446 : sn - static_cast<int>(r.between(-200, 200));
    Bits a = exact(r.coin(), sn + wn - 1, n << (64 - wn));
    Bits b = exact(r.coin(), sd + wd - 1, d << (64 - wd));
    if (r.one_in(4)) b = nudge(r, b);
    return {a, b};
}

// Denormal operands, and operands whose results fall among the denormals.
Pair denormals(Random& r) {
    const auto tiny = [&r]() {
        if (r.coin()) return numerics_test::random_denormal(r);
        return numerics_test::random_normal(r, 1, 140);
    };
    const Bits a = tiny();
    const Bits b = r.coin() ? tiny() : moderate(r, 80);
    return r.coin() ? Pair{a, b} : Pair{b, a};
}

Bits special(Random& r) {
    static const Bits specials[] = {
        make(false, 0, 0),                              // +0
        make(true, 0, 0),                               // -0
        make(false, 0x7fff, INT_BIT),                   // +inf
        make(true, 0x7fff, INT_BIT),                    // -inf
        make(false, 0x7fff, INT_BIT | (INT_BIT >> 1)),  // quiet NaN
        make(true, 0x7fff, INT_BIT | 1),                // signalling NaN
        make(false, 0x7ffe, ~std::uint64_t{0}),         // largest finite
        make(true, 0x7ffe, ~std::uint64_t{0}),
        make(false, 1, INT_BIT),  // smallest normal
        make(true, 1, INT_BIT),
        make(false, 0, 1),  // smallest denormal
        make(true, 0, 1),
        make(false, 0, INT_BIT - 1),     // largest denormal
        make(false, BIAS, INT_BIT),      // 1
        make(true, BIAS, INT_BIT),       // -1
        make(false, BIAS + 1, INT_BIT),  // 2
        make(false, BIAS - 1, INT_BIT),  // 0.5
    };
    constexpr int count = sizeof specials / sizeof specials[0];
    return specials[r.between(0, count - 1)];
}

Pair specials(Random& r) {
    const Bits a = special(r);
    const Bits b = r.coin() ? special(r) : any_encoding(r);
    return r.coin() ? Pair{a, b} : Pair{b, a};
}

Pair powers_of_two(Random& r) {
    const auto power = [&r]() {
        static const std::uint64_t significands[] = {INT_BIT, ~std::uint64_t{0}, INT_BIT | 1,
                                                     INT_BIT | (INT_BIT >> 1)};
        const bool negative = r.coin();
        const int biased = static_cast<int>(r.between(1, 0x7ffe));
        return make(negative, biased, significands[r.between(0, 3)]);
    };
    const Bits a = power();
    const Bits b = r.coin() ? power() : any_encoding(r);
    return r.coin() ? Pair{a, b} : Pair{b, a};
}

Pair unusual_encodings(Random& r) {
    const Bits a = numerics_test::unusual_encoding(r);
    const Bits b = r.coin() ? moderate(r, 80) : any_encoding(r);
    return r.coin() ? Pair{a, b} : Pair{b, a};
}

struct Source {
    const char* name;
    Pair (*draw)(Random&);
};

const Source pair_sources[] = {
    {"random_bits", random_bits},
    {"near_one", near_one},
    {"close_operands", close_operands},
    {"halfway_sums", halfway_sums},
    {"halfway_products", halfway_products},
    {"exact_quotients", exact_quotients},
    {"denormals", denormals},
    {"specials", specials},
    {"powers_of_two", powers_of_two},
    {"unusual_encodings", unusual_encodings},
};

struct Operation {
    const char* name;
    SoftExtended (*soft)(SoftExtended, SoftExtended);
    Hardware (*hard)(Hardware, Hardware);
};

const Operation operations[] = {
    {"add", [](SoftExtended a, SoftExtended b) { return a + b; },
     [](Hardware a, Hardware b) { return a + b; }},
    {"subtract", [](SoftExtended a, SoftExtended b) { return a - b; },
     [](Hardware a, Hardware b) { return a - b; }},
    {"multiply", [](SoftExtended a, SoftExtended b) { return a * b; },
     [](Hardware a, Hardware b) { return a * b; }},
    {"divide", [](SoftExtended a, SoftExtended b) { return a / b; },
     [](Hardware a, Hardware b) { return a / b; }},
};

struct SweepCase {
    std::string name;
    Operation operation;
    Source source;
};

std::vector<SweepCase> binary_sweeps() {
    std::vector<SweepCase> cases;
    for (const Operation& op : operations) {
        for (const Source& source : pair_sources) {
            cases.push_back({std::string(op.name) + "_" + source.name, op, source});
        }
    }
    return cases;
}

void PrintTo(const SweepCase& c, std::ostream* out) {
    *out << c.name;
}

class BinaryOperation : public ::testing::TestWithParam<SweepCase> {};

TEST_P(BinaryOperation, MatchesTheHardwareBitForBit) {
    const SweepCase& c = GetParam();
    Random random(stream_of(c.name));
    ReferenceSweep sweep(numerics_test::HAVE_X87);
    for (int i = 0; i < DRAWS && sweep.going(); ++i) {
        const Pair operands = c.source.draw(random);
        const Bits a = operands.first, b = operands.second;
        const Bits got = numerics_test::bits_of(c.operation.soft(soft(a), soft(b)));
        if (const auto expected = sweep.differs(
                got, [&] { return numerics_test::bits_of(c.operation.hard(hard(a), hard(b))); })) {
            ADD_FAILURE() << c.operation.name << "(" << hex(a) << ", " << hex(b) << "): soft "
                          << hex(got) << ", hardware " << hex(*expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sweeps, BinaryOperation, ::testing::ValuesIn(binary_sweeps()), CaseName());

// Radicands whose roots lie next to a halfway point: the square of a 65-bit
// odd number (a tie of the result) cut to 64 bits, give or take a few units;
// and exact squares.
Bits near_square(Random& r) {
    const std::uint64_t root = odd_with_bits(r, 64);  // h / 2 with h 65 bits: root + 1/2
    // (root + 1/2)^2 = root^2 + root + 1/4: its top 64 bits.
    auto square = extended::detail::multiply(root, root) + extended::detail::U128{0, root};
    const int width = 128 - std::countl_zero(square.hi);
    std::uint64_t top = extended::detail::shift_right(square, width - 64).lo;
    if (r.one_in(3)) {
        // An exact square.
        const std::uint64_t s = odd_with_bits(r, static_cast<int>(r.between(1, 32)));
        const std::uint64_t sq = s * s;
        const int w = numerics_test::bit_length(sq);
        return make(false, BIAS + static_cast<int>(r.between(-8000, 8000)) * 2 + w - 1,
                    sq << (64 - w));
    }
    top += static_cast<std::uint64_t>(r.between(-3, 3));
    top |= INT_BIT;
    return make(false, static_cast<int>(r.between(1, 0x7ffe)), top);
}

struct UnarySource {
    const char* name;
    Bits (*draw)(Random&);
};

const UnarySource sqrt_sources[] = {
    {"random_bits", [](Random& r) { return random_bits(r).first; }},
    {"near_one", [](Random& r) { return moderate(r, 70); }},
    {"near_squares", near_square},
    {"denormals", [](Random& r) { return denormals(r).first; }},
    {"specials", [](Random& r) { return special(r); }},
    {"powers_of_two", [](Random& r) { return powers_of_two(r).first; }},
    {"unusual_encodings", [](Random& r) { return unusual_encodings(r).first; }},
};

void PrintTo(const UnarySource& c, std::ostream* out) {
    *out << c.name;
}

class SquareRoot : public ::testing::TestWithParam<UnarySource> {};

TEST_P(SquareRoot, MatchesTheHardwareBitForBit) {
    const UnarySource& source = GetParam();
    Random random(stream_of(std::string("sqrt_") + source.name));
    ReferenceSweep sweep(numerics_test::HAVE_X87);
    for (int i = 0; i < DRAWS && sweep.going(); ++i) {
        const Bits a = source.draw(random);
        const Bits got = numerics_test::bits_of(sqrt(soft(a)));
        if (const auto expected = sweep.differs(
                got, [&] { return numerics_test::bits_of(numerics_test::sqrt_of(hard(a))); })) {
            ADD_FAILURE() << "sqrt(" << hex(a) << "): soft " << hex(got) << ", hardware "
                          << hex(*expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sweeps, SquareRoot, ::testing::ValuesIn(sqrt_sources), CaseName());

}  // namespace
