/*
 * Creates a uniquely named directory, optionally enters it, and undoes both on destruction. The
 * text helpers resolve relative names against the current directory, so they work inside it while
 * an entered object lives.
 */
#include "tests/support/temp_dir.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

ScopedTempDir::ScopedTempDir(Enter enter)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "animation-test-XXXXXX").string();
    // mkdtemp replaces the trailing X characters in place, so it needs a writable, null-terminated
    // copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory from " + pattern);
    }
    path_ = buffer.data();
    if (enter == Enter::Yes) {
        previous_ = std::filesystem::current_path().string();
        std::filesystem::current_path(path_);
    }
}

ScopedTempDir::~ScopedTempDir()
{
    // Passing an error code keeps these calls from throwing filesystem errors out of the
    // destructor.
    std::error_code ignored;
    if (!previous_.empty()) {
        // Leaves the directory before deleting it.
        std::filesystem::current_path(previous_, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

std::string readTextFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool fileExists(const std::string& name) { return std::filesystem::exists(name); }

void writeTextFile(const std::string& name, const std::string& text)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << text;
}
