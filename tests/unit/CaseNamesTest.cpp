/*
 * Checks that a table row with a name is printed as that name alone, inside a tuple too, and that
 * the same name becomes the parameterised test's name whatever the row's index.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "CaseNames.hpp"

namespace {

using cases::operator<<;

struct Shell {
    const char* name;
    std::vector<std::string> command;
};

}  // namespace

TEST(CaseNames, ARowIsShownAloneOrInATupleAndNamesItsTestByItsName) {
    const Shell shell{"BusyboxSh", {"busybox", "sh"}};
    EXPECT_EQ(testing::PrintToString(shell), "BusyboxSh");
    EXPECT_EQ(testing::PrintToString(std::make_tuple(shell, Shell{"Dash", {"dash"}})),
              "(BusyboxSh, Dash)");
    EXPECT_EQ(cases::byName(testing::TestParamInfo<Shell>(shell, 2)), "BusyboxSh");
}
