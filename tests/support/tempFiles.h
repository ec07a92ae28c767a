#pragma once
// A private folder for one test, removed with everything in it when the test ends.

#include "foundation/stringEngine.h"

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // Writes a file into the folder and returns its full path.
    std::string write(const std::string& name, const Bytes& bytes) const;
    std::string write(const std::string& name, const std::string& text) const;
    NMBStringRef writeRef(const std::string& name, const Bytes& bytes) const;

private:
    std::string path_;
};

Bytes readWholeFile(const std::string& path);
NMBStringRef pathRef(const std::string& path);
// A file of tests/fixtures/.
std::string fixturePath(const std::string& name);
