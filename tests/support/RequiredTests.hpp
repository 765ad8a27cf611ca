#pragma once

#include <string>

// Whether this run must run every test: true when TILESLIDE_REQUIRE_ALL_TESTS is ON in the
// environment, as CTest sets it when the build was configured so. A test that finds a
// tool missing then fails instead of skipping.
bool requireAllTests();

// Skips the test for want of what `why` names, such as a tool that is not installed, or
// fails it where every test must run. The caller returns at once, as after GTEST_SKIP().
void skipOrFailWithout(const std::string& why);
