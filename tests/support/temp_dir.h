#pragma once
// A fresh temporary directory made the process's current directory for the
// object's lifetime (the model's waypoint file is relative to it), then removed.

#include <string>

class ScopedTempDir {
public:
    ScopedTempDir();
    ~ScopedTempDir();
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};

// The whole text of a file in the current directory; empty when it is missing.
std::string readTextFile(const std::string& name);
bool fileExists(const std::string& name);
void writeTextFile(const std::string& name, const std::string& text);
