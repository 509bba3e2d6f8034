// A saved record is on disk as soon as the frame that saved it returns: the
// host process killed with SIGKILL right after the save loses nothing.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/loaded_plugin.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

// Runs the host until it reports the save, then kills it; false if it never did.
bool saveThenKill(std::string* output)
{
    int out[2];
    if (pipe(out) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string host = JELLY_SAVE_AND_WAIT_HOST;
    std::string plugin = builtPluginPath();
    char* argv[] = {host.data(), plugin.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, host.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return false;
    }
    char buffer[64];
    ssize_t n;
    while (output->find('\n') == std::string::npos && (n = read(out[0], buffer, sizeof buffer)) > 0) {
        output->append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST(CrashSafetyTest, ARecordSurvivesTheHostBeingKilledRightAfterTheSave)
{
    struct Case {
        const char* name;
        bool fileAtInit;  // whether init finds a file to open
        const char* before;
    };
    const Case cases[] = {
        {"through the stream init opened", true, "1.000000 2.000000 3.000000\n "},
        {"through a stream of its own, the file missing at init", false, ""},
    };
    for (const Case& c : cases) {
        ScopedTempDir dir;
        if (c.fileAtInit) {
            writeTextFile("temp.txt", c.before);
        }
        std::string output;
        ASSERT_TRUE(saveThenKill(&output)) << c.name;
        ASSERT_EQ(output, "saved\n") << c.name;
        EXPECT_EQ(readTextFile("temp.txt"), std::string(c.before) + "1.500000 -0.900000 -20.000000\n ") << c.name;
    }
}

}  // namespace
