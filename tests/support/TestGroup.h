// SPDX-License-Identifier: MIT
#pragma once

// Several Qt Test classes in one executable (see lw_add_test's GROUP in
// cmake/LanternWiseTesting.cmake). Force-included before each test source of a group: the
// sources' QTEST_MAIN / QTEST_GUILESS_MAIN then register their class's main under the
// source file's name instead of each defining main(), and the group's main() runs the one
// named by its first argument. A class runs exactly as in an executable of its own: the
// same application object, set-up and command-line options, one class per process.

#include <QtTest/QTest>

#include <cstring>
#include <map>
#include <string>

namespace lw::test {

using TestMain = int (*)(int argc, char* argv[]);

inline std::map<std::string, TestMain>& groupTestMains() {
    static std::map<std::string, TestMain> mains;
    return mains;
}

// The source's file name without folder and extension: the name the group's tests run by.
inline bool registerGroupTestMain(const char* file, TestMain main) {
    std::string name(file);
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.find_last_of('.'); dot != std::string::npos)
        name.erase(dot);
    groupTestMains().emplace(std::move(name), main);
    return true;
}

} // namespace lw::test

#define LW_TEST_GROUP_CAT2(a, b) a##b
#define LW_TEST_GROUP_CAT(a, b) LW_TEST_GROUP_CAT2(a, b)

// Qt's own QTEST_MAIN_WRAPPER with the function renamed and registered.
#define LW_TEST_GROUP_MAIN(function, TestObject, ...)                                                        \
    static int function(int argc, char* argv[]) {                                                            \
        TESTLIB_SELFCOVERAGE_START(#TestObject)                                                              \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                   \
        __VA_ARGS__                                                                                          \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }                                                                                                        \
    [[maybe_unused]] static const bool LW_TEST_GROUP_CAT(function, Registered) =                             \
        ::lw::test::registerGroupTestMain(__FILE__, function);

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                                  \
    LW_TEST_GROUP_MAIN(LW_TEST_GROUP_CAT(lwGroupTestMain, __COUNTER__), TestObject, __VA_ARGS__)
