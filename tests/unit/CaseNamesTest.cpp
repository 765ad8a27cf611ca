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

TEST(CaseNames, GoogleTestShowsARowByItsNameAloneAlsoInsideATuple) {
    const Shell shell{"BusyboxSh", {"busybox", "sh"}};
    EXPECT_EQ(testing::PrintToString(shell), "BusyboxSh");
    EXPECT_EQ(testing::PrintToString(std::make_tuple(shell, Shell{"Dash", {"dash"}})),
              "(BusyboxSh, Dash)");
}

TEST(CaseNames, ByNameNamesTheTestAfterItsRow) {
    const testing::TestParamInfo<Shell> info(Shell{"Mksh", {"mksh"}}, 2);
    EXPECT_EQ(cases::byName(info), "Mksh");
}
