#pragma once

#include <string>

// The program the tests play: the one named by TILESLIDE_PROGRAM in the environment, such
// as an installed copy, or else the one built with the tests.
std::string programUnderTest();

// The launcher beside the program under test, as both are built and installed.
std::string launcherUnderTest();
