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

string(JSON count LENGTH "${listing}" tests)
math(EXPR last "${count} - 1")
set(without)
foreach(index RANGE ${last})
    string(JSON test GET "${listing}" tests ${index})
    string(JSON name GET "${test}" name)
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
endforeach()

list(LENGTH without missing)
if(missing GREATER 0)
    list(JOIN without "\n  " names)
    message(FATAL_ERROR
        "${missing} of ${count} tests run without TILESLIDE_REQUIRE_ALL_TESTS=ON:\n  ${names}")
endif()
message(STATUS "all ${count} tests run with TILESLIDE_REQUIRE_ALL_TESTS=ON")
