#pragma once
// A fresh temporary directory, by default made the process's current
// directory for the object's lifetime (the model's waypoint file is relative
// to it), then removed with everything in it.

#include <string>

class ScopedTempDir {
public:
    // Whether the process's current directory moves into the new directory.
    enum class Enter { Yes, No };

    explicit ScopedTempDir(Enter enter = Enter::Yes);
    ~ScopedTempDir();
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    const std::string& path() const { return path_; }
    // The path of `name` inside the directory.
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    std::string previous_;  // empty unless entered
};

// The whole text of a file in the current directory; empty when it is missing.
std::string readTextFile(const std::string& name);
bool fileExists(const std::string& name);
void writeTextFile(const std::string& name, const std::string& text);
