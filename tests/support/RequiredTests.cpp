#include "RequiredTests.hpp"

#include <cstdlib>
#include <string>

bool requireAllTests() {
    const char* required = std::getenv("TILESLIDE_REQUIRE_ALL_TESTS");
    return required != nullptr && std::string(required) == "ON";
}
