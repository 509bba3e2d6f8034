#include "tests/host/support/own_x_server.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

OwnXServer::OwnXServer(const std::string& screen)
{
    int ready[2];
    if (pipe(ready) != 0) {
        return;
    }
    server_ = fork();
    if (server_ == 0) {
        close(ready[0]);
        const std::string fd = std::to_string(ready[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    // Written once the server listens: the number, then a line end in a
    // write of its own. Closing the pipe before that second write would
    // kill the server, so read up to the line end.
    std::string number;
    char c = 0;
    while (number.size() < 16 && read(ready[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(ready[0]);
    if (!number.empty() && c == '\n') {
        display_ = ":" + number;
    }
}

OwnXServer::~OwnXServer() { end(); }

void OwnXServer::end()
{
    if (server_ > 0) {
        kill(server_, SIGKILL);
        waitpid(server_, nullptr, 0);
        server_ = -1;
    }
}
