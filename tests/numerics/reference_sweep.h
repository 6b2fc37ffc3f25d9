#pragma once

// A sweep over repeatable random operands whose reference (the x87
// hardware, the compiler's 128-bit integers) is not on every target.
//
// Where the reference is there, each result is held against the reference's
// as it comes, and at the end the digest of the reference's results against
// the one recorded for the sweep on x86-64 (recorded_digests.h), so that the
// record follows the sweep. Where it is not (arm64 has no x87 long double,
// i386 no 128-bit integers), the digest of the sweep's own results is held
// against that record: the same results as the reference gave on x86-64
// over the same operands, compared a sweep at a time instead of one by one.
//
// A sweep is named after the running test. With SPINDLES_RECORD_DIGESTS=FILE
// in the environment, a sweep that has its reference appends its record
// line to FILE instead of checking it; tools/record_numerics_digests.sh
// writes the record from those lines.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>

#include "tests/numerics/extended_support.h"
#include "tests/numerics/recorded_digests.h"

namespace numerics_test {

// A NaN's sign and payload are free: every NaN is the one value here.
inline Bits canonical(Bits b) {
    return is_nan(b) ? Bits{0x7fff, INT_BIT | (INT_BIT >> 1)} : b;
}
inline std::uint64_t canonical(std::uint64_t word) {
    return word;
}

class ReferenceSweep {
  public:
    explicit ReferenceSweep(bool have_reference) : have_reference_(have_reference) {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        name_ = std::string(test->test_suite_name()) + "." + test->name();
    }
    ReferenceSweep(const ReferenceSweep&) = delete;
    ReferenceSweep& operator=(const ReferenceSweep&) = delete;

    ~ReferenceSweep() { check_record(); }

    // Until ten results have disagreed with the reference.
    bool going() const { return failures_ < 10; }

    // Takes the sweep's result and, where there is a reference, the
    // reference's (from `reference()`, called only there); gives the
    // reference's result when the two differ. Results are Bits or 64-bit
    // words; each NaN counts as any other.
    template <class Result, class Reference>
    std::optional<Result> differs(Result got, Reference&& reference) {
        got = canonical(got);
        if (!have_reference_) {
            add(got);
            return std::nullopt;
        }
        const Result expected = canonical(static_cast<Result>(reference()));
        add(expected);
        if (got == expected) return std::nullopt;
        ++failures_;
        return expected;
    }

    // Takes results that the reference can check but not give: `check()`,
    // called only where there is a reference, tells whether they are right.
    template <class Check>
    bool holds(std::span<const std::uint64_t> got, Check&& check) {
        for (const std::uint64_t word : got) add(word);
        if (!have_reference_ || check()) return true;
        ++failures_;
        return false;
    }

  private:
    void add(Bits b) {
        add(std::uint64_t{b.sign_exponent});
        add(b.significand);
    }
    void add(std::uint64_t word) {
        for (int i = 0; i < 8; ++i)
            digest_ = (digest_ ^ ((word >> (8 * i)) & 0xff)) * 1099511628211u;
    }

    void check_record() const {
        char line[300];
        std::snprintf(line, sizeof line, "    {\"%s\", 0x%016llxu},", name_.c_str(),
                      static_cast<unsigned long long>(digest_));
        if (const char* file = std::getenv("SPINDLES_RECORD_DIGESTS");
            file != nullptr && have_reference_) {
            if (std::FILE* out = std::fopen(file, "a")) {
                std::fprintf(out, "%s\n", line);
                std::fclose(out);
            }
            return;
        }
        const std::optional<std::uint64_t> recorded = recorded_digest(name_);
        if (!recorded) {
            ADD_FAILURE() << "no recorded digest for " << name_
                          << " (tools/record_numerics_digests.sh records it on x86-64):\n"
                          << line;
        } else if (*recorded != digest_ && have_reference_) {
            ADD_FAILURE() << "the recorded digest of " << name_
                          << " is not the reference's: the sweep's operands changed; record "
                             "again with tools/record_numerics_digests.sh:\n"
                          << line;
        } else if (*recorded != digest_) {
            ADD_FAILURE() << name_
                          << ": the results differ from those the reference gave on x86-64 "
                             "(run the sweep there to see the operands):\n"
                          << line;
        }
    }

    bool have_reference_;
    std::string name_;
    std::uint64_t digest_ = 1469598103934665603u;
    int failures_ = 0;
};

}  // namespace numerics_test
