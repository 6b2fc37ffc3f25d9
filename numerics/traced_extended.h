#pragma once

// A test build's Extended (SPINDLES_TRACED_EXTENDED): the untraced type's
// values and operations, bit for bit, with one addition: every conversion to
// float, which is how the logic stores a value, is handed to
// extended::on_store first. A test program defines that function and so sees
// every value the logic stores, in order, without a change to the logic.
//
// Included by extended.h only, after UntracedExtended and its functions.

#include <limits>

namespace extended {
// Defined by the program that traces: called with each stored value.
void on_store(float stored);
}  // namespace extended

class TracedExtended {
  public:
    TracedExtended() = default;
    TracedExtended(float value) : value_(static_cast<UntracedExtended>(value)) {}
    TracedExtended(double value) : value_(static_cast<UntracedExtended>(value)) {}
    TracedExtended(int value) : value_(static_cast<UntracedExtended>(value)) {}
    TracedExtended(long long value) : value_(static_cast<UntracedExtended>(value)) {}

    static TracedExtended of(UntracedExtended value) {
        TracedExtended traced;
        traced.value_ = value;
        return traced;
    }
    UntracedExtended value() const { return value_; }

    explicit operator float() const {
        const float stored = static_cast<float>(value_);
        extended::on_store(stored);
        return stored;
    }
    explicit operator double() const { return static_cast<double>(value_); }

    friend TracedExtended operator+(TracedExtended a, TracedExtended b) {
        return of(a.value_ + b.value_);
    }
    friend TracedExtended operator-(TracedExtended a, TracedExtended b) {
        return of(a.value_ - b.value_);
    }
    friend TracedExtended operator*(TracedExtended a, TracedExtended b) {
        return of(a.value_ * b.value_);
    }
    friend TracedExtended operator/(TracedExtended a, TracedExtended b) {
        return of(a.value_ / b.value_);
    }
    TracedExtended operator-() const { return of(-value_); }
    TracedExtended& operator+=(TracedExtended b) { return *this = *this + b; }
    TracedExtended& operator-=(TracedExtended b) { return *this = *this - b; }
    TracedExtended& operator*=(TracedExtended b) { return *this = *this * b; }
    TracedExtended& operator/=(TracedExtended b) { return *this = *this / b; }

    friend bool operator==(TracedExtended a, TracedExtended b) { return a.value_ == b.value_; }
    friend bool operator!=(TracedExtended a, TracedExtended b) { return a.value_ != b.value_; }
    friend bool operator<(TracedExtended a, TracedExtended b) { return a.value_ < b.value_; }
    friend bool operator<=(TracedExtended a, TracedExtended b) { return a.value_ <= b.value_; }
    friend bool operator>(TracedExtended a, TracedExtended b) { return a.value_ > b.value_; }
    friend bool operator>=(TracedExtended a, TracedExtended b) { return a.value_ >= b.value_; }

  private:
    UntracedExtended value_{};
};

template <>
struct std::numeric_limits<TracedExtended> : std::numeric_limits<UntracedExtended> {};

namespace extended {
inline TracedExtended sqrt(TracedExtended x) {
    return TracedExtended::of(extended::sqrt(x.value()));
}
inline TracedExtended fabs(TracedExtended x) {
    return TracedExtended::of(extended::fabs(x.value()));
}
inline TracedExtended rint(TracedExtended x) {
    return TracedExtended::of(extended::rint(x.value()));
}
inline TracedExtended sin(TracedExtended x) {
    return TracedExtended::of(extended::sin(x.value()));
}
inline TracedExtended cos(TracedExtended x) {
    return TracedExtended::of(extended::cos(x.value()));
}
inline TracedExtended atan(TracedExtended x) {
    return TracedExtended::of(extended::atan(x.value()));
}
}  // namespace extended
