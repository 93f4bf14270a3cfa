// SPDX-License-Identifier: MIT
// main() of a test group: `<group> <test> [Qt Test options]` runs that test's class.
#include "tests/support/TestGroup.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    const auto& mains = lw::test::groupTestMains();
    const auto found = argc > 1 ? mains.find(argv[1]) : mains.end();
    if (found == mains.end()) {
        std::fprintf(stderr, "usage: %s <test> [Qt Test options]\ntests:", argc > 0 ? argv[0] : "tests");
        for (const auto& entry : mains)
            std::fprintf(stderr, " %s", entry.first.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    // The test runs as if started as an executable of that name beside the group's, so that
    // its application name (and what derives from it) is the test's.
    std::string program(argv[0]);
    const auto slash = program.find_last_of('/');
    program = (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) + found->first;
    std::vector<char*> args{program.data()};
    args.insert(args.end(), argv + 2, argv + argc);
    args.push_back(nullptr);
    return found->second(argc - 1, args.data());
}
