#pragma once
// Runs tunewell-info as a user does, for the command line's tests.

#include <string>

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs tunewell-info from the project folder, or the one given, in the C locale unless told, so
// that texts do not depend on the machine; standard input is the file given, else empty.
CliRun runInfo(const std::string& arguments, const std::string& folder = TUNEWELL_SOURCE_DIR,
    const std::string& input = "/dev/null", const std::string& output = "", const std::string& locale = "C.UTF-8");
