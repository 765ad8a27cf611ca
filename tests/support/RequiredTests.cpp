/*
 * Turns a missing prerequisite into a skip or a failure, depending on an environment variable that
 * must read exactly "ON"; unset counts as off.
 */
#include "RequiredTests.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

bool requireAllTests() {
    const char* required = std::getenv("TILESLIDE_REQUIRE_ALL_TESTS");
    return required != nullptr && std::string(required) == "ON";
}

void skipOrFailWithout(const std::string& why) {
    if (requireAllTests()) {
        FAIL() << "TILESLIDE_REQUIRE_ALL_TESTS is ON, but " << why;
    }
    GTEST_SKIP() << "skipped: " << why;
}
