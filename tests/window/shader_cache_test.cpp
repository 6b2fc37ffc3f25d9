#include "platform/window/survival/shader_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/saved_environment.h"

namespace window {
namespace {

constexpr const char* CACHE_SWITCH = "MESA_SHADER_CACHE_DISABLE";

// Off unless the user said either way: a value set, even empty, is theirs.
TEST(ShaderCache, IsTurnedOffUnlessTheUserSaidOtherwise) {
    const struct {
        const char* users;  // null: unset
        const char* then;
    } rows[] = {
        {nullptr, "true"},
        {"false", "false"},
        {"", ""},
        {"1", "1"},
    };
    for (const auto& row : rows) {
        const SavedEnvironment environment{CACHE_SWITCH};
        if (row.users != nullptr) setenv(CACHE_SWITCH, row.users, 1);
        keep_shader_cache_off_disk();
        const char* value = std::getenv(CACHE_SWITCH);
        ASSERT_NE(value, nullptr) << (row.users ? row.users : "unset");
        EXPECT_EQ(std::string(value), row.then) << (row.users ? row.users : "unset");
    }
}

}  // namespace
}  // namespace window
