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
    char number[16] = {};
    const ssize_t got = read(ready[0], number, sizeof number - 1);  // written once the server listens
    close(ready[0]);
    if (got > 0) {
        display_ = ":" + std::string(number, static_cast<std::size_t>(got - (number[got - 1] == '\n' ? 1 : 0)));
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
