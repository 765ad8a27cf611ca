#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// Tables of cases whose rows name themselves: a row type with a `name` member, a few words
// in upper camel case, gives each test of its table that name, and GoogleTest shows the row
// by it (`GetParam() = DiskFull`) rather than by its bytes.
//
//     namespace {
//     using cases::operator<<;
//     struct WriteCase {
//         const char* name;
//         ...
//     };
//     }  // namespace
//     ...
//     INSTANTIATE_TEST_SUITE_P(Writes, ConsoleOutputWriteCases, testing::Values(...),
//                              cases::byName);
namespace cases {

// Names each test of a table after its row: the last argument of INSTANTIATE_TEST_SUITE_P.
struct ByName {
    template <typename Row>
    std::string operator()(const testing::TestParamInfo<Row>& info) const {
        return info.param.name;
    }
};
inline constexpr ByName byName{};

// Shows a row by its name. GoogleTest looks for it only in the namespace of the row's type,
// so the file that declares the type brings it there: `using cases::operator<<;`.
template <typename Row>
auto operator<<(std::ostream& out, const Row& row) -> decltype(out << row.name) {
    return out << row.name;
}

}  // namespace cases
