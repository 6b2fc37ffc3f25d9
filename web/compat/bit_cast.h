#pragma once

// The C++20 library's std::bit_cast for emscripten's C++ library, which does
// not have it yet (3.1.6); given to every WebAssembly compilation with
// -include, so that the program's sources stay as they are. The compiler's
// builtin is what the library's own version uses.
#include <bit>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From), "bit_cast needs types of the same size");
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
