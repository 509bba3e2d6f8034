#pragma once
// An X server of the test's own (Xvfb), which the test can take away:
// started on a free display, ended (as a crashed server ends) when asked.

#include <sys/types.h>

#include <string>

class OwnXServer {
public:
    explicit OwnXServer(const std::string& screen = "640x480x24");
    ~OwnXServer();
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& display() const { return display_; }
    void end();

private:
    pid_t server_ = -1;
    std::string display_;
};
