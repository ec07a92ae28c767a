#include "support/tempFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tunewell-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const Bytes& bytes) const
{
    const std::string full = path_ + "/" + name;
    std::ofstream out(full, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + full);
    return full;
}

std::string TempDir::write(const std::string& name, const std::string& text) const
{
    return write(name, Bytes(text.begin(), text.end()));
}

NMBStringRef TempDir::writeRef(const std::string& name, const Bytes& bytes) const
{
    return pathRef(write(name, bytes));
}

Bytes readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

NMBStringRef pathRef(const std::string& path) { return NMBStringFromFileSystemPath(path); }

std::string fixturePath(const std::string& name)
{
    const char* folder = std::getenv("TUNEWELL_FIXTURES");
    return std::string(folder != nullptr ? folder : "tests/fixtures") + "/" + name;
}
