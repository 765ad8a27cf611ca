#pragma once

// Whether this run must run every test: true when TILESLIDE_REQUIRE_ALL_TESTS is ON in the
// environment, as CTest sets it when the build was configured so. A test that finds a
// tool missing then fails instead of skipping.
bool requireAllTests();
