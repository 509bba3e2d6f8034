#include "tests/faults/fault_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// A run of the small sessions takes well under a second; one that takes this
// long waits on something it never gets.
constexpr auto kHangAfter = std::chrono::seconds(30);

std::string readWhole(const fs::path& path)
{
    // A file that cannot be opened reads as an empty string, so absent counts or messages are not
    // an error here.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool writeWhole(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    // Flushing before the test brings out write errors that would otherwise stay in the buffer
    // until the destructor, where they are lost.
    return static_cast<bool>(out.flush());
}

FileTree readTree(const fs::path& root)
{
    FileTree tree;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(root, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
        // is_regular_file follows links, so links need their own test. Folders are not recorded,
        // and an empty one leaves no trace in the tree.
        if (it->is_regular_file(ignored) && !it->is_symlink(ignored)) {
            // Keys are relative to the root, such as "out/a", so they compare directly with
            // scenario.before and with another run's tree.
            tree[fs::relative(it->path(), root).string()] = readWhole(it->path());
        }
    }
    return tree;
}

// The environment of the host: this process's, without a display (the run
// is headless whatever the caller has) and with the library's settings.
std::vector<std::string> hostEnvironment(const HostProgram& program, const InjectedFault& fault,
                                         const std::string& folder, const std::string& side)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
            entry.rfind("LD_PRELOAD=", 0) != 0 && entry.rfind("FAULT_", 0) != 0) {
            env.push_back(entry);
        }
    }
    // The runs draw tiny pictures (64x48, one sample), where llvmpipe's
    // optimising its shaders costs more than running them: half of a run's
    // CPU. The pictures come out the same, and each run is held only to the
    // clean run of its own scenario, made the same way.
    if (std::getenv("GALLIVM_PERF") == nullptr) {
        env.push_back("GALLIVM_PERF=nopt");
    }
    env.insert(env.end(), fault.environment.begin(), fault.environment.end());
    env.push_back("LD_PRELOAD=" + program.library);
    env.push_back("FAULT_UNDER=" + folder);
    env.push_back("FAULT_LOG=" + side + "/injected");
    if (fault.function.empty()) {
        env.push_back("FAULT_COUNT_FILE=" + side + "/counts");
    } else {
        env.push_back("FAULT_FUNCTION=" + fault.function);
        env.push_back("FAULT_PATH=" + folder + "/" + fault.path);
        env.push_back("FAULT_CALL=" + std::to_string(fault.call));
        env.push_back(std::string("FAULT_REPEAT=") + (fault.repeats ? "on" : "once"));
        env.push_back("FAULT_ERROR=" + fault.error);
    }
    return env;
}

// Whether `pid` ended within `time`, its status in `status`.
bool endedWithin(pid_t pid, std::chrono::seconds time, int* status)
{
    const auto deadline = std::chrono::steady_clock::now() + time;
    while (waitpid(pid, status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The pointers lead into the given strings, so that vector must outlive the result and stay
// unchanged. The closing null ends the list, as posix_spawn requires.
std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (std::string& s : strings) {
        out.push_back(s.data());
    }
    out.push_back(nullptr);
    return out;
}

}  // namespace

std::string InjectedFault::describe() const
{
    if (hostile()) {
        std::string text = shell;
        for (const std::string& variable : environment) {
            text += (text.empty() ? "" : " ") + variable;
        }
        return text;
    }
    if (function.empty()) {
        return "no fault";
    }
    return function + " #" + std::to_string(call) + (repeats ? " on" : "") + " of " + path + ": " + error;
}

bool runHost(const HostProgram& program, const FaultScenario& scenario, const InjectedFault& fault,
             const std::string& folder, HostRun* run, std::string* error)
{
    // The library's own files lie beside the folder, out of its watch.
    const std::string side = folder + ".side";
    std::error_code failed;
    fs::create_directories(folder + "/work", failed);
    fs::create_directories(folder + "/out", failed);
    fs::create_directories(side, failed);
    if (failed) {
        *error = "cannot make " + folder + ": " + failed.message();
        return false;
    }
    for (const auto& [path, bytes] : scenario.before) {
        if (!writeWhole(fs::path(folder) / path, bytes)) {
            *error = "cannot write " + folder + "/" + path;
            return false;
        }
    }

    // A limit is set by the shell the host is exec'd from, as a user sets it.
    std::vector<std::string> argv;
    if (!fault.shell.empty()) {
        argv = {"/bin/sh", "-c", fault.shell + "; exec \"$@\"", "sh"};
    }
    argv.push_back(program.host);
    argv.insert(argv.end(), scenario.arguments.begin(), scenario.arguments.end());
    if (!scenario.plugin.empty()) {
        argv.push_back(scenario.plugin);
    }
    std::vector<std::string> env = hostEnvironment(program, fault, folder, side);
    std::vector<char*> argvPointers = pointers(argv);
    std::vector<char*> envPointers = pointers(env);
    const std::string errorsPath = side + "/stderr";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv.front().c_str(), &actions, nullptr, argvPointers.data(),
                                    envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        *error = "cannot run " + program.host + ": " + std::strerror(spawned);
        return false;
    }

    int status = 0;
    if (!endedWithin(pid, kHangAfter, &status)) {
        // A hostile end may hang where the host cannot help it (in Mesa,
        // short of memory): stopped as a user would, by a second SIGTERM,
        // which must end it at once with a line.
        if (fault.hostile()) {
            kill(pid, SIGTERM);
            run->stoppedAfterHang = endedWithin(pid, std::chrono::seconds(2), &status) ||
                                    (kill(pid, SIGTERM) == 0 && endedWithin(pid, std::chrono::seconds(5), &status));
        }
        if (!run->stoppedAfterHang) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            run->hung = true;
        }
    }
    run->exited = !run->hung && WIFEXITED(status);
    run->status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? WTERMSIG(status) : -1;
    run->errors = readWhole(errorsPath);
    run->fired = fs::exists(side + "/injected");
    run->counts = readWhole(side + "/counts");
    run->files = readTree(folder);
    fs::remove_all(folder, failed);
    fs::remove_all(side, failed);
    return true;
}
