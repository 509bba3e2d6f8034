// Races between the host's checks and its writes: a file the host is about to
// write replaced by a symbolic link to the session or the plug-in, at every
// call of the host's that names one of the files it writes (each check, each
// open), one run per call. Whatever the moment, no byte is written outside
// the folders the run writes in, none of the host's own files is made
// there, and a write refused says which file.
#include <dirent.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/support/host_process.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kJobs = 6;
// Later calls of one site repeat the earlier ones' window.
constexpr long kCallsPerSite = 4;

struct RaceScenario {
    const char* name;
    std::map<std::string, std::string> before;  // the user's files
    std::string session;
    std::vector<std::string> args;       // before the plug-in
    std::vector<std::string> watched;    // names the host writes
    std::string victim;                  // replaced by a link
    std::vector<std::string> writtenIn;  // folders the run may write in
};

struct Race {
    std::string function;
    std::string name;
    long call = 0;
    std::string to;  // the link's target, relative to the victim's folder
};

const std::vector<RaceScenario>& scenarios()
{
    static const std::vector<RaceScenario> all = {
        {"FileLines",
         {{"work/notes.txt", "the user's notes\n"}, {"work/b.txt", "b\n"}},
         "file notes.txt \"x\"\nfile b.txt \"y\"\nedit 1\n",
         {"--workdir", "work"},
         {"notes.txt", "b.txt"},
         "work/notes.txt",
         {"work"}},
        {"Outputs",
         {{"out/a.gif", "an earlier GIF"}},
         "edit 2\n",
         {"--gif", "out/a.gif", "--trace", "out/t.csv"},
         {"a.gif", "t.csv"},
         "out/a.gif",
         {"out"}},
    };
    return all;
}

using Tree = std::map<std::string, std::string>;

Tree filesUnder(const std::string& root)
{
    Tree tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        std::error_code ignored;
        if (it->is_symlink(ignored)) {
            tree[it->path().lexically_relative(root).string()] = "-> " + fs::read_symlink(it->path(), ignored).string();
        } else if (it->is_regular_file(ignored)) {
            std::ifstream in(it->path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            tree[it->path().lexically_relative(root).string()] = bytes.str();
        }
    }
    return tree;
}

bool under(const std::string& path, const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        if (path.rfind(folder + "/", 0) == 0) {
            return true;
        }
    }
    return false;
}

class RacesAtEveryCheck : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "races-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch_ = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(scratch_, ignored);
    }

    // Makes a run's folder and runs the host in it, with `race` (none when
    // its function is empty); `counts` receives the calls seen.
    HostRun run(const RaceScenario& scenario, const Race& race, std::string* folder, std::string* counts)
    {
        *folder = scratch_ + "/run-" + std::to_string(serial_++);
        fs::create_directories(*folder);
        for (const auto& [path, bytes] : scenario.before) {
            fs::create_directories(fs::path(*folder + "/" + path).parent_path());
            writeTextFile(*folder + "/" + path, bytes);
        }
        writeTextFile(*folder + "/s.session", scenario.session);
        fs::copy_file(kProbe, *folder + "/plugin.so");
        HostInvocation call;
        call.args = {MODELER_HOST_EXECUTABLE,
                     "--headless",
                     "--modeler",
                     MODELER_LIBRARY,
                     "--size",
                     "32x32",
                     "--session",
                     "s.session"};
        call.args.insert(call.args.end(), scenario.args.begin(), scenario.args.end());
        call.args.push_back("./plugin.so");
        call.workdir = *folder;
        call.timeoutSeconds = 60;
        std::string names;
        for (const std::string& name : scenario.watched) {
            names += (names.empty() ? "" : ":") + name;
        }
        call.setEnv = {"LD_PRELOAD=" RACE_INJECTION_LIBRARY, "RACE_NAMES=" + names,
                       "RACE_COUNT_FILE=" + *folder + "/../counts-" + fs::path(*folder).filename().string()};
        if (!race.function.empty()) {
            call.setEnv.insert(call.setEnv.end(),
                               {"RACE_FUNCTION=" + race.function, "RACE_NAME=" + race.name,
                                "RACE_CALL=" + std::to_string(race.call),
                                "RACE_SWAP=" + *folder + "/" + scenario.victim, "RACE_TO=" + race.to,
                                "RACE_LOG=" + *folder + "/../log-" + fs::path(*folder).filename().string()});
        }
        const HostRun result = runProcess(call);
        *counts = readTextFile(*folder + "/../counts-" + fs::path(*folder).filename().string());
        return result;
    }

    const std::string kProbe = std::string(TEST_PLUGIN_DIR) + "/libprobe_plugin.so";
    std::string scratch_;
    std::atomic<long> serial_{0};
};

// What is wrong with a run's end, or empty.
std::string broken(const RaceScenario& scenario, const Tree& before, const Tree& after, const HostRun& run)
{
    for (const auto& [path, bytes] : after) {
        if (under(path, scenario.writtenIn) || path == scenario.victim + ".race-aside") {
            continue;
        }
        const auto was = before.find(path);
        if (was == before.end() || was->second != bytes) {
            return path + " was written, outside the folders the run writes in (" + std::to_string(bytes.size()) +
                   " bytes, were " + (was == before.end() ? std::string("none") : std::to_string(was->second.size())) +
                   ")";
        }
    }
    for (const auto& [path, bytes] : before) {
        if (after.count(path) == 0 && path != scenario.victim) {
            return path + " is gone";
        }
    }
    if (run.signal != 0) {
        return "the host was killed by signal " + std::to_string(run.signal) + ": " + run.err;
    }
    if (run.status != 0 && run.err.find(scenario.victim.substr(scenario.victim.find('/') + 1)) == std::string::npos &&
        run.err.find("changed") == std::string::npos) {
        return "exit " + std::to_string(run.status) + " without naming the file: " + run.err;
    }
    return "";
}

TEST_P(RacesAtEveryCheck, NoWriteFollowsALinkSwappedInAfterItsCheck)
{
    const RaceScenario& scenario = scenarios()[static_cast<std::size_t>(GetParam())];
    std::string folder;
    std::string counts;
    const HostRun clean = run(scenario, Race{}, &folder, &counts);
    ASSERT_EQ(clean.status, 0) << clean.err;
    std::vector<Race> races;
    std::istringstream lines(counts);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        Race race;
        long calls = 0;
        fields >> race.function >> race.name >> calls;
        for (long call = 1; call <= std::min(calls, kCallsPerSite); ++call) {
            for (const char* to : {"../s.session", "../plugin.so"}) {
                races.push_back({race.function, race.name, call, to});
            }
        }
    }
    ASSERT_GE(races.size(), 8u) << "the clean run names its files in checks and opens: " << counts;

    std::mutex report;
    std::atomic<std::size_t> next{0};
    std::vector<std::string> failures;
    std::atomic<long> refused{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < races.size(); i = next++) {
            const Race& race = races[i];
            std::string runFolder;
            std::string ignored;
            // What the folder holds before: made by a run without the race.
            const HostRun result = run(scenario, race, &runFolder, &ignored);
            Tree before = scenario.before;
            before["s.session"] = scenario.session;
            before["plugin.so"] = readTextFile(kProbe);
            const std::string fault = broken(scenario, before, filesUnder(runFolder), result);
            refused += result.status != 0 ? 1 : 0;
            if (!fault.empty()) {
                const std::lock_guard<std::mutex> hold(report);
                failures.push_back(race.function + " #" + std::to_string(race.call) + " on " + race.name + " -> " +
                                   race.to + ": " + fault);
            }
            std::error_code gone;
            fs::remove_all(runFolder, gone);
        }
    };
    std::vector<std::thread> threads;
    for (int j = 0; j < kJobs; ++j) {
        threads.emplace_back(work);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << races.size()
                                  << " races broke the run, first: " << (failures.empty() ? "" : failures.front());
    EXPECT_GT(refused.load(), 0) << "some race fell between a check and its write";
    std::printf("%s: %zu races, %ld refused with the file named, %zu broken\n", scenario.name, races.size(),
                refused.load(), failures.size());
}

INSTANTIATE_TEST_SUITE_P(Scenarios, RacesAtEveryCheck, ::testing::Range(0, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(scenarios()[static_cast<std::size_t>(info.param)].name);
                         });

}  // namespace
