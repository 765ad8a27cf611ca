# Checks that every test that CTest lists in BUILD_DIR runs with
# TILESLIDE_REQUIRE_ALL_TESTS=ON in its environment, as the build asks of each, so that
# none, however it was registered, skips a test whose tool is missing.
#
#   cmake -DCTEST=ctest -DBUILD_DIR=build -P test_environment.cmake
execute_process(COMMAND ${CTEST} --show-only=json-v1
    WORKING_DIRECTORY ${BUILD_DIR}
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "ctest cannot list the tests in ${BUILD_DIR}")
endif()

# string(JSON) parses the whole of its input on every call, so asking the listing for one
# test at a time parses it once per test, which under an emulated machine takes minutes.
# The listing is parsed once for its array of tests, which CMake writes back with each
# element at two spaces of indentation; since a JSON string holds no raw newline, a line
# "  }," followed by "  {" can only end one test and begin the next. Each test is then
# parsed alone, and their number is checked against the array's length.
string(JSON tests GET "${listing}" tests)
string(JSON count LENGTH "${tests}")
if(count EQUAL 0)
    message(FATAL_ERROR "ctest lists no tests in ${BUILD_DIR}")
endif()
set(between "\n  },\n  {\n")
string(REGEX REPLACE "^\\[\n  {\n(.*)\n  }\n]$" "\\1" rest "${tests}")

set(without)
set(found 0)
while(NOT rest STREQUAL "")
    string(FIND "${rest}" "${between}" end)
    if(end EQUAL -1)
        set(test "{${rest}}")
        set(rest "")
    else()
        string(SUBSTRING "${rest}" 0 ${end} test)
        set(test "{${test}}")
        string(LENGTH "${between}" skip)
        math(EXPR end "${end} + ${skip}")
        string(SUBSTRING "${rest}" ${end} -1 rest)
    endif()
    math(EXPR found "${found} + 1")

    string(JSON name ERROR_VARIABLE unreadable GET "${test}" name)
    if(unreadable)
        message(FATAL_ERROR "cannot read test ${found} of the listing in ${BUILD_DIR}: "
            "${unreadable}")
    endif()
    # A test with no property at all has no "properties" member.
    string(JSON properties ERROR_VARIABLE none GET "${test}" properties)
    set(required FALSE)
    if(NOT none)
        string(JSON propertyCount LENGTH "${properties}")
        math(EXPR lastProperty "${propertyCount} - 1")
        foreach(propertyIndex RANGE ${lastProperty})
            string(JSON property GET "${properties}" ${propertyIndex} name)
            if(property STREQUAL "ENVIRONMENT")
                string(JSON environment GET "${properties}" ${propertyIndex} value)
                if(environment MATCHES "\"TILESLIDE_REQUIRE_ALL_TESTS=ON\"")
                    set(required TRUE)
                endif()
            endif()
        endforeach()
    endif()
    if(NOT required)
        list(APPEND without ${name})
    endif()
endwhile()
if(NOT found EQUAL count)
    message(FATAL_ERROR "read ${found} tests of the ${count} that ctest lists in ${BUILD_DIR}")
endif()

list(LENGTH without missing)
if(missing GREATER 0)
    list(JOIN without "\n  " names)
    message(FATAL_ERROR
        "${missing} of ${count} tests run without TILESLIDE_REQUIRE_ALL_TESTS=ON:\n  ${names}")
endif()
message(STATUS "all ${count} tests run with TILESLIDE_REQUIRE_ALL_TESTS=ON")
