// What "temp.txt" keeps when saving meets trouble: another host saving into
// the same folder, a full file system, the file renamed or deleted under the
// model, a FIFO or a directory in its place, a file that cannot be written,
// single file calls failing, and a host running in a decimal-comma locale.
// Records are whole or absent, none is lost, nothing blocks, and numbers
// keep their decimal point.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <locale.h>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "model/model_state.h"
#include "tests/support/comma_locale.h"
#include "tests/support/loaded_plugin.h"
#include "tests/support/model_contract.h"
#include "tests/support/model_fixture.h"

extern char** environ;

namespace {

using WaypointFaultsTest = ModelTest;

// The record a save at the sliders (x, y, z) appends, in the C locale the
// test process runs in.
std::string record(double x, double y, double z) { return contract::waypointRecord(x, y, contract::sceneZ(z)); }

std::vector<Vector3> stored() { return std::vector<Vector3>(waypoints, waypoints + waypointCount); }

void expectStored(const std::vector<Vector3>& expected, const std::string& context)
{
    const std::vector<Vector3> got = stored();
    ASSERT_EQ(got.size(), expected.size()) << context;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].x, expected[i].x) << context << ", waypoint " << i;
        EXPECT_EQ(got[i].y, expected[i].y) << context << ", waypoint " << i;
        EXPECT_EQ(got[i].z, expected[i].z) << context << ", waypoint " << i;
    }
}

// The model loaded afresh in the same folder, with "read file" pressed once.
void reloadAndRead(ModelTest& test)
{
    test.reloadModel();
    test.host().press(contract::kReadFileButton);
    test.editFrames(1);
    test.host().release(contract::kReadFileButton);
}

std::string absolute(const std::string& name) { return (std::filesystem::current_path() / name).string(); }

// A small tmpfs mounted on a new folder of the current directory, which it
// becomes the current directory; unmounted and removed again at the end.
class ScopedTmpfs {
public:
    // Null, with the reason in why, unless the process may mount (root).
    static std::unique_ptr<ScopedTmpfs> mount(const std::string& name, const std::string& options, std::string* why)
    {
        if (geteuid() != 0) {
            *why = "mounting a tmpfs needs root";
            return nullptr;
        }
        const std::string path = absolute(name);
        if (mkdir(path.c_str(), 0755) != 0 || ::mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            *why = "cannot mount a tmpfs on " + path + ": " + std::strerror(errno);
            return nullptr;
        }
        std::unique_ptr<ScopedTmpfs> fs(new ScopedTmpfs(path, options));
        std::filesystem::current_path(path);
        return fs;
    }

    ~ScopedTmpfs()
    {
        std::error_code ignored;
        std::filesystem::current_path(std::filesystem::path(path_).parent_path(), ignored);
        umount2(path_.c_str(), MNT_DETACH);  // the model's stream may still be open on it
        rmdir(path_.c_str());
    }

    bool remountReadOnly()
    {
        return ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, options_.c_str()) == 0;
    }

private:
    ScopedTmpfs(std::string path, std::string options) : path_(std::move(path)), options_(std::move(options)) {}
    std::string path_;
    std::string options_;
};

// Whether the process could open the file for writing: if so, a test of a
// file that cannot be written would prove nothing.
bool writable(const char* name)
{
    const int fd = open(name, O_WRONLY);
    if (fd >= 0) {
        close(fd);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Two hosts saving at once, each a process of its own with libspring.so.

struct SavingHost {
    pid_t pid = -1;
    int toHost = -1;    // its standard input: one byte starts the saves
    int fromHost = -1;  // its standard output: "ready" once init has run
};

// `extraEnvironment`: "NAME=VALUE" entries added to this process's environment.
bool spawnSavingHost(int writer, int count, SavingHost* host, const std::vector<std::string>& extraEnvironment = {})
{
    std::vector<std::string> environment(extraEnvironment);
    for (char** e = environ; *e != nullptr; ++e) {
        environment.push_back(*e);  // the extra entries come first, so they win
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) {
        return false;
    }
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::string program = JELLY_SAVING_HOST;
    std::string plugin = builtPluginPath();
    std::string writerText = std::to_string(writer);
    std::string countText = std::to_string(count);
    char* argv[] = {program.data(), plugin.data(), writerText.data(), countText.data(), nullptr};
    const int spawned = posix_spawn(&host->pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    host->toHost = in[1];
    host->fromHost = out[0];
    return spawned == 0;
}

bool waitUntilReady(const SavingHost& host)
{
    std::string said;
    char c;
    while (said.find('\n') == std::string::npos && read(host.fromHost, &c, 1) == 1) {
        said += c;
    }
    return said == "ready\n";
}

// Starts the host's saves. A host that died before reading has closed the
// pipe: the write fails, and the SIGPIPE it raises is held back and taken,
// so that the test reports the host instead of dying of the signal.
bool tellToSave(const SavingHost& host)
{
    sigset_t brokenPipe, previous;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, &previous);
    const char go = 'g';
    const bool written = write(host.toHost, &go, 1) == 1;
    if (!written) {
        const timespec noWait = {0, 0};
        sigtimedwait(&brokenPipe, nullptr, &noWait);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return written;
}

std::string howItEnded(int status)
{
    if (WIFEXITED(status)) {
        return "exited with " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return std::string("was killed by ") + strsignal(WTERMSIG(status));
    }
    return "ended with status " + std::to_string(status);
}

// True when the host ran to its end and exited with 0; how it ended in *how.
bool finished(SavingHost& host, std::string* how = nullptr)
{
    int status = 0;
    waitpid(host.pid, &status, 0);
    close(host.toHost);
    close(host.fromHost);
    if (how != nullptr) {
        *how = howItEnded(status);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void killHost(SavingHost& host)
{
    kill(host.pid, SIGKILL);
    int status = 0;
    waitpid(host.pid, &status, 0);
    close(host.toHost);
    close(host.fromHost);
}

// What the two hosts left after the text that was there before: for each
// writer the turns of its records in file order, and every line that is not
// one whole record.
struct Tally {
    std::vector<int> turns[3];  // by writer 1, 2
    std::vector<std::string> torn;
};

Tally tally(const std::string& appended)
{
    Tally t;
    std::istringstream lines(appended);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] == ' ') {
            line.erase(0, 1);  // the blank that ends the record before
        }
        if (line.empty()) {
            continue;
        }
        double writer = 0, turn = 0, z = 0;
        if (std::sscanf(line.c_str(), "%lf %lf %lf", &writer, &turn, &z) == 3 && (writer == 1 || writer == 2) &&
            record(writer, turn, 0.0) == line + "\n ") {
            t.turns[static_cast<int>(writer)].push_back(static_cast<int>(turn));
        } else {
            t.torn.push_back(line);
        }
    }
    return t;
}

// The turns 0, 1, ..., in order: each record of a writer kept, once, in the
// order it saved them.
bool allInOrder(const std::vector<int>& turns)
{
    for (std::size_t i = 0; i < turns.size(); ++i) {
        if (turns[i] != static_cast<int>(i)) {
            return false;
        }
    }
    return true;
}

TEST(ConcurrentSavesTest, TwoHostsSavingIntoOneFolderKeepEveryRecordWhole)
{
    constexpr int kSaves = 3000;
    struct Case {
        const char* name;
        const char* before;  // null: "temp.txt" missing when the hosts start
        bool killSecond;     // the second host saves without end and is killed
    };
    const Case cases[] = {
        {"temp.txt there at init", "1.000000 2.000000 3.000000\n ", false},
        {"temp.txt missing at init", nullptr, false},
        {"the second host killed while saving", "", true},
    };
    for (const Case& c : cases) {
        ScopedTempDir dir;
        if (c.before != nullptr) {
            writeTextFile("temp.txt", c.before);
        }
        SavingHost first, second;
        ASSERT_TRUE(spawnSavingHost(1, kSaves, &first)) << c.name;
        ASSERT_TRUE(spawnSavingHost(2, c.killSecond ? 1000000000 : kSaves, &second)) << c.name;
        ASSERT_TRUE(waitUntilReady(first)) << c.name;
        ASSERT_TRUE(waitUntilReady(second)) << c.name;
        ASSERT_TRUE(tellToSave(first)) << c.name << ": the first host is gone";
        ASSERT_TRUE(tellToSave(second)) << c.name << ": the second host is gone";
        std::string how;
        EXPECT_TRUE(finished(first, &how)) << c.name << ": the first host " << how;
        if (c.killSecond) {
            killHost(second);
        } else {
            EXPECT_TRUE(finished(second, &how)) << c.name << ": the second host " << how;
        }

        const std::string before = c.before != nullptr ? c.before : "";
        const std::string text = readTextFile("temp.txt");
        ASSERT_EQ(text.compare(0, before.size(), before), 0) << c.name << ": the old text changed";
        const Tally t = tally(text.substr(before.size()));
        EXPECT_TRUE(t.torn.empty()) << c.name << ": " << t.torn.size() << " torn, the first: \""
                                    << (t.torn.empty() ? "" : t.torn.front()) << "\"";
        EXPECT_EQ(t.turns[1].size(), static_cast<std::size_t>(kSaves)) << c.name << ": the first host's records";
        EXPECT_TRUE(allInOrder(t.turns[1])) << c.name << ": the first host's records lost or out of turn";
        if (c.killSecond) {
            EXPECT_GT(t.turns[2].size(), 0u) << c.name << ": the second host saved nothing before the kill";
        } else {
            EXPECT_EQ(t.turns[2].size(), static_cast<std::size_t>(kSaves)) << c.name << ": the second host's records";
        }
        EXPECT_TRUE(allInOrder(t.turns[2])) << c.name << ": the second host's records lost or out of turn";
    }
}

// ---------------------------------------------------------------------------
// One file call of a saving host failing, made to fail by the fault injection
// library preloaded into it: the Nth call of one function on "temp.txt".

struct InjectedFault {
    const char* function;
    int call;
    bool repeats;  // that call and every later one
    const char* error;
};

// The libraries to preload: the fault injection library, after the
// AddressSanitizer run-time when this test runs with it. A sanitized program
// (the saving host is built as this test is) refuses to start unless that
// run-time comes first among its libraries, and a preloaded one would come
// before it; preloaded first itself, it passes the file calls on to the
// fault injection library as it would to libc.
std::string preloadedLibraries()
{
    const std::string faults = JELLY_FAULT_INJECTION_LIBRARY;
    Dl_info info{};
    const void* asanInit = dlsym(RTLD_DEFAULT, "__asan_init");
    if (asanInit == nullptr || dladdr(asanInit, &info) == 0 || info.dli_fname == nullptr ||
        std::strstr(info.dli_fname, "libasan") == nullptr) {
        return faults;
    }
    return std::string(info.dli_fname) + ":" + faults;
}

std::vector<std::string> faultEnvironment(const InjectedFault& fault)
{
    return {"LD_PRELOAD=" + preloadedLibraries(),       "FAULT_UNDER=" + std::filesystem::current_path().string(),
            "FAULT_PATH=" + absolute("temp.txt"),       std::string("FAULT_FUNCTION=") + fault.function,
            "FAULT_CALL=" + std::to_string(fault.call), std::string("FAULT_REPEAT=") + (fault.repeats ? "on" : "once"),
            std::string("FAULT_ERROR=") + fault.error,  "FAULT_LOG=" + absolute("injected.log")};
}

// Three saves by one host process, at (1, 0, 0), (1, 1, 0) and (1, 2, 0),
// with the fault injected; what "temp.txt" holds afterwards.
std::string savedUnderFault(const std::string& before, const InjectedFault& fault, const std::string& context)
{
    writeTextFile("temp.txt", before);
    SavingHost host;
    if (!spawnSavingHost(1, 3, &host, faultEnvironment(fault))) {
        ADD_FAILURE() << context << ": cannot start " << JELLY_SAVING_HOST;
        close(host.toHost);
        close(host.fromHost);
        return readTextFile("temp.txt");
    }
    const bool ready = waitUntilReady(host);
    EXPECT_TRUE(ready) << context << ": the saving host never became ready";
    EXPECT_TRUE(ready && tellToSave(host)) << context << ": the saving host is gone";
    std::string how;
    EXPECT_TRUE(finished(host, &how)) << context << ": the saving host " << how;
    EXPECT_TRUE(fileExists("injected.log")) << context << ": the fault was never injected";
    return readTextFile("temp.txt");
}

TEST(WaypointSaveFaultsTest, ALastByteThatCannotBeReadIsTakenForNoWhitespace)
{
    const std::string r0 = record(1, 0, 0), r1 = record(1, 1, 0), r2 = record(1, 2, 0);
    struct Case {
        const char* name;
        std::string before;
        InjectedFault fault;
        std::string after;
    };
    const Case cases[] = {
        // The record would be glued onto the user's last number.
        {"text without a line end, the read failing",
         "1.5 -0.9 -22",
         {"pread", 1, false, "EIO"},
         "1.5 -0.9 -22\n" + r0 + r1 + r2},
        {"text without a line end, every read failing",
         "1.5 -0.9 -22",
         {"pread", 1, true, "EIO"},
         "1.5 -0.9 -22\n" + r0 + "\n" + r1 + "\n" + r2},
        {"text without a line end, the read interrupted",
         "1.5 -0.9 -22",
         {"pread", 1, false, "EINTR"},
         "1.5 -0.9 -22\n" + r0 + r1 + r2},
        // A line end too many changes nothing that is read back.
        {"text ending in a line end, the read failing",
         "1 2 3\n",
         {"pread", 1, false, "EIO"},
         "1 2 3\n\n" + r0 + r1 + r2},
    };
    for (const Case& c : cases) {
        ScopedTempDir dir;
        EXPECT_EQ(savedUnderFault(c.before, c.fault, c.name), c.after) << c.name;
    }
}

TEST(WaypointSaveFaultsTest, ATransientErrorIsRetriedAndLosesNoRecord)
{
    const std::string before = "1.000000 2.000000 3.000000\n ";
    const std::string all = before + record(1, 0, 0) + record(1, 1, 0) + record(1, 2, 0);
    const InjectedFault faults[] = {
        {"write", 2, false, "EINTR"},
        {"write", 1, false, "EAGAIN"},
        {"open", 2, false, "EINTR"},  // the first open is init's, for reading
        {"open", 3, false, "EAGAIN"},
    };
    for (const InjectedFault& f : faults) {
        ScopedTempDir dir;
        const std::string name = std::string(f.function) + " #" + std::to_string(f.call) + " " + f.error;
        EXPECT_EQ(savedUnderFault(before, f, name), all) << name;
    }
}

// The retries have an end, the other errors stay quiet, and a record that
// went down only in part is still taken away again.
TEST(WaypointSaveFaultsTest, ALastingErrorLeavesTheRecordOutAndTheHostGoesOn)
{
    const std::string before = "1.000000 2.000000 3.000000\n ";
    const std::string r0 = record(1, 0, 0), r2 = record(1, 2, 0);
    struct Case {
        InjectedFault fault;
        std::string after;
    };
    const Case cases[] = {
        {{"write", 1, true, "EINTR"}, before},
        {{"write", 1, true, "EAGAIN"}, before},
        {{"write", 2, true, "ENOSPC"}, before + r0},
        {{"write", 2, false, "EIO"}, before + r0 + r2},
        {{"write", 2, false, "short"}, before + r0 + r2},
        {{"open", 2, true, "EINTR"}, before},
    };
    for (const Case& c : cases) {
        ScopedTempDir dir;
        const std::string name = std::string(c.fault.function) + " #" + std::to_string(c.fault.call) +
                                 (c.fault.repeats ? " on " : " ") + c.fault.error;
        EXPECT_EQ(savedUnderFault(before, c.fault, name), c.after) << name;
    }
}

// ---------------------------------------------------------------------------
// A full file system: the save that meets it leaves nothing, and the saves
// after space is freed read back as saved.

void expectNoHalfRecordOnAFullFileSystem(WaypointFaultsTest& test, const std::string& old,
                                         const std::function<void()>& fill, const std::function<void()>& free)
{
    test.startModel(old);
    fill();
    test.saveAt(0.5, -2.5, 19.1);
    free();
    EXPECT_EQ(readTextFile("temp.txt"), old) << "the save that met the full disk left text behind";
    test.saveAt(1.5, -0.9, 0.0);
    test.saveAt(-3.0, 0.25, -7.0);
    EXPECT_EQ(readTextFile("temp.txt"), old + record(1.5, -0.9, 0.0) + record(-3.0, 0.25, -7.0));
    // The waypoint is stored even where its record could not be written.
    expectStored({{0.5, -2.5, contract::sceneZ(19.1)}, {1.5, -0.9, -20.0}, {-3.0, 0.25, -27.0}}, "the list");

    reloadAndRead(test);
    expectStored({{1, 2, 3}, {1.5, -0.9, -20.0}, {-3.0, 0.25, -27.0}}, "read back");
}

TEST_F(WaypointFaultsTest, AFileSizeLimitCutsNoRecordInHalf)
{
    // A limit ten bytes above the file's size lets a write put ten bytes of
    // the record down and no more, as a disk that fills up does.
    const std::string old = "1.000000 2.000000 3.000000\n ";
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    expectNoHalfRecordOnAFullFileSystem(
        *this, old,
        [&] {
            sigaction(SIGXFSZ, &ignore, &previous);  // a write beyond the limit would kill the process
            rlimit limited = saved;
            limited.rlim_cur = old.size() + 10;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        },
        [&] {
            setrlimit(RLIMIT_FSIZE, &saved);
            sigaction(SIGXFSZ, &previous, nullptr);
        });
}

TEST_F(WaypointFaultsTest, AFullTmpfsCutsNoRecordInHalf)
{
    std::string why;
    auto fs = ScopedTmpfs::mount("full", "size=16k", &why);
    if (!fs) {
        GTEST_SKIP() << why << "; the file size limit case shows the same short write";
    }
    // Ten bytes short of a page: the next record needs a page more than the
    // file system has once the filler has taken the rest.
    std::string old = "1.000000 2.000000 3.000000\n ";
    old.resize(4096 - 10, ' ');
    expectNoHalfRecordOnAFullFileSystem(
        *this, old,
        [] {
            const int fd = open("filler", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ASSERT_GE(fd, 0);
            const std::vector<char> page(4096, 'x');
            while (write(fd, page.data(), page.size()) > 0) {}
            const char byte = 'x';
            while (write(fd, &byte, 1) > 0) {}
            close(fd);
        },
        [] { unlink("filler"); });
}

// ---------------------------------------------------------------------------

TEST_F(WaypointFaultsTest, SavesGoToTheFileNamedTempTxtAtTheTime)
{
    const std::string old = "1.000000 2.000000 3.000000\n ";
    const std::string a = record(1.5, -0.9, 0.0), b = record(-3.0, 0.25, -7.0), c = record(2.0, -1.0, 1.0);
    struct Case {
        const char* name;
        std::function<void()> change;
        std::string kept;      // what the old file holds at the end, where it is kept
        std::string tempText;  // what "temp.txt" holds at the end
    };
    const Case cases[] = {
        {"renamed away", [] { std::rename("temp.txt", "kept.txt"); }, old + a, b + c},
        {"replaced by another file",
         [] {
             writeTextFile("new.txt", "5 6 7\n");
             std::rename("new.txt", "temp.txt");
         },
         "", "5 6 7\n" + b + c},
        {"deleted", [] { std::remove("temp.txt"); }, "", b + c},
    };
    for (const Case& k : cases) {
        freshModel();
        startModel(old);
        saveAt(1.5, -0.9, 0.0);
        k.change();
        saveAt(-3.0, 0.25, -7.0);
        saveAt(2.0, -1.0, 1.0);
        EXPECT_EQ(readTextFile("temp.txt"), k.tempText) << k.name;
        if (!k.kept.empty()) {
            EXPECT_EQ(readTextFile("kept.txt"), k.kept) << k.name;
        }
        EXPECT_EQ(waypointCount, 3) << k.name;
    }
}

// A symbolic link named "temp.txt" is followed: the user may keep the
// waypoints elsewhere on purpose.
TEST_F(WaypointFaultsTest, ASymbolicLinkNamedTempTxtIsFollowed)
{
    struct Case {
        const char* name;
        const char* target;  // null: the link points at a file not there yet
    };
    const Case cases[] = {
        {"a link to a file", "1.000000 2.000000 3.000000\n "},
        {"a link to a file not there yet", nullptr},
    };
    for (const Case& c : cases) {
        freshModel();
        ASSERT_EQ(mkdir("elsewhere", 0755), 0);
        if (c.target != nullptr) {
            writeTextFile("elsewhere/mine.txt", c.target);
        }
        ASSERT_EQ(symlink("elsewhere/mine.txt", "temp.txt"), 0);
        startModel();
        host().press(contract::kReadFileButton);
        editFrames(1);
        host().release(contract::kReadFileButton);
        saveAt(1.5, -0.9, 0.0);
        const std::string before = c.target != nullptr ? c.target : "";
        EXPECT_EQ(readTextFile("elsewhere/mine.txt"), before + record(1.5, -0.9, 0.0)) << c.name;
        EXPECT_EQ(waypointCount, c.target != nullptr ? 2 : 1) << c.name;
        EXPECT_TRUE(std::filesystem::is_symlink("temp.txt")) << c.name;
    }
}

// ---------------------------------------------------------------------------
// A "temp.txt" that is no regular file.

// Puts text that is no number into the FIFO if the frame is still inside
// after a while, so that a read waiting for ever returns and the test can
// report it rather than hang.
class FifoWatchdog {
public:
    explicit FifoWatchdog(std::string path)
        : thread_([this, path] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!done_cv_.wait_for(lock, std::chrono::seconds(3), [this] { return done_; })) {
                  fired_ = true;
                  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0) {
                      (void)!write(fd, "junk\n", 5);
                      close(fd);
                  }
              }
          })
    {}

    // Whether the watchdog had to step in.
    bool stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_all();
        thread_.join();
        return fired_;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    bool fired_ = false;
    std::thread thread_;
};

TEST_F(WaypointFaultsTest, ATempTxtThatIsNoRegularFileIsNeitherReadNorWritten)
{
    struct Case {
        const char* name;
        bool fifo;         // otherwise a directory
        bool thereAtInit;  // otherwise made after init, when saves open it by name
    };
    const Case cases[] = {
        {"a FIFO there at init", true, true},
        {"a FIFO made after init", true, false},
        {"a directory", false, true},
    };
    for (const Case& c : cases) {
        freshModel();
        const auto make = [&] { ASSERT_EQ(c.fifo ? mkfifo("temp.txt", 0644) : mkdir("temp.txt", 0755), 0) << c.name; };
        if (c.thereAtInit) {
            make();
        }
        startModel();
        if (!c.thereAtInit) {
            make();
        }
        // Holds the FIFO's read end, so what a save would write stays in the pipe.
        const int reader = c.fifo ? open("temp.txt", O_RDONLY | O_NONBLOCK) : -1;

        FifoWatchdog watchdog(absolute("temp.txt"));
        host().press(contract::kReadFileButton);
        editFrames(1);
        host().release(contract::kReadFileButton);
        EXPECT_FALSE(watchdog.stop()) << c.name << ": \"read file\" waited for data";
        EXPECT_TRUE(fileLoaded) << c.name;
        EXPECT_EQ(waypointCount, 0) << c.name;

        saveAt(1.5, -0.9, 0.0);
        saveAt(-3.0, 0.25, -7.0);
        EXPECT_EQ(waypointCount, 2) << c.name << ": the waypoints are stored all the same";
        struct stat st {};
        ASSERT_EQ(lstat("temp.txt", &st), 0) << c.name;
        if (c.fifo) {
            EXPECT_TRUE(S_ISFIFO(st.st_mode)) << c.name << ": something was made in the FIFO's place";
            char buffer[256];
            const ssize_t n = read(reader, buffer, sizeof buffer);
            EXPECT_LE(n, 0) << c.name << ": saves wrote into the pipe: \""
                            << std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(n, 0))) << "\"";
            close(reader);
        } else {
            EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.name;
            EXPECT_TRUE(std::filesystem::is_empty("temp.txt")) << c.name;
        }
    }
}

// ---------------------------------------------------------------------------
// A "temp.txt" that can be read but not written.

void expectLoadedButNotWritten(WaypointFaultsTest& test, const std::string& text)
{
    test.startModel();
    test.host().press(contract::kReadFileButton);
    test.editFrames(1);
    test.host().release(contract::kReadFileButton);
    expectStored({{1, 2, 3}, {4, 5, 6}}, "loaded");
    test.saveAt(1.5, -0.9, 0.0);
    test.saveAt(-3.0, 0.25, -7.0);
    expectStored({{1, 2, 3}, {4, 5, 6}, {1.5, -0.9, -20.0}, {-3.0, 0.25, -27.0}}, "the saves stored");
    EXPECT_EQ(readTextFile("temp.txt"), text);
}

const char kTwoRecords[] = "1.000000 2.000000 3.000000\n 4.000000 5.000000 6.000000\n ";

TEST_F(WaypointFaultsTest, AFileWithoutWritePermissionIsLoadedAndSavesLeaveIt)
{
    writeTextFile("temp.txt", kTwoRecords);
    ASSERT_EQ(chmod("temp.txt", 0444), 0);
    if (writable("temp.txt")) {
        GTEST_SKIP() << "this process may write a file whatever its permission bits (root); "
                        "the read-only file system case covers it";
    }
    expectLoadedButNotWritten(*this, kTwoRecords);
}

TEST_F(WaypointFaultsTest, AFileOnAReadOnlyFileSystemIsLoadedAndSavesLeaveIt)
{
    std::string why;
    auto fs = ScopedTmpfs::mount("ro", "size=16k", &why);
    if (!fs) {
        GTEST_SKIP() << why << "; the permission bits case covers a file that cannot be written";
    }
    writeTextFile("temp.txt", kTwoRecords);
    ASSERT_TRUE(fs->remountReadOnly()) << std::strerror(errno);
    ASSERT_FALSE(writable("temp.txt"));
    expectLoadedButNotWritten(*this, kTwoRecords);
}

// ---------------------------------------------------------------------------
// A host in a locale whose decimal separator is a comma.

TEST_F(WaypointFaultsTest, NumbersKeepTheirDecimalPointInADecimalCommaLocale)
{
    std::string why;
    const auto comma = CommaLocale::make(&why);
    if (!comma) {
        GTEST_SKIP() << why;
    }
    struct Case {
        const char* name;
        bool threadOnly;  // the host sets its drawing thread's locale, not the process's
    };
    const Case cases[] = {
        {"setlocale(LC_ALL, \"\") in the host", false},
        {"uselocale on the host's drawing thread", true},
    };
    const std::string old = "1.5 -0.25 3.125\n ";
    for (const Case& c : cases) {
        freshModel();
        locale_t threadLocale = locale_t{};
        if (c.threadOnly) {
            // The process's locale stays "C"; only this thread's has the comma.
            threadLocale = newCommaThreadLocale();
            ASSERT_NE(threadLocale, locale_t{});
            uselocale(threadLocale);
        } else {
            ASSERT_NE(std::setlocale(LC_ALL, CommaLocale::kName), nullptr);
        }
        const std::string hostHalf = halfAsPrintfWritesIt();

        startModel(old);
        host().press(contract::kReadFileButton);
        editFrames(1);
        host().release(contract::kReadFileButton);
        saveAt(0.5, -0.9, 0.0);
        const std::string afterHalf = halfAsPrintfWritesIt();

        if (c.threadOnly) {
            uselocale(LC_GLOBAL_LOCALE);
            freelocale(threadLocale);
        } else {
            std::setlocale(LC_ALL, "C");
        }
        ASSERT_EQ(hostHalf, "0,500000") << c.name << ": the locale has no decimal comma";
        expectStored({{1.5, -0.25, 3.125}, {0.5, -0.9, -20.0}}, c.name);
        EXPECT_EQ(readTextFile("temp.txt"), old + "0.500000 -0.900000 -20.000000\n ") << c.name;
        EXPECT_EQ(afterHalf, "0,500000") << c.name << ": the host's own locale was changed";
    }
}

}  // namespace
