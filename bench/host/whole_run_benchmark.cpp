// The whole run, as a user meets it: modeler-host playing the built-in demo
// (640x480, 4 samples, 764 frames) into each kind of output, against the
// same demo with no output, and against the way round the host's video:
// PNG frames, then the ffmpeg command line into H.264 (its defaults: CRF 23,
// preset medium). Each iteration runs every case once, one after another,
// so the ratios come from one run on the same cores; the counters are the
// ratios of their wall times, and the cores each case kept busy (its CPU
// time over its wall time). A case run against another (`against`) also
// gets the ratio of its wall time to that one's: the demo into a GIF of
// every 4th frame and into the demo's GIF and sheet, whose other frames are
// drawn unseen, against the same runs drawing every frame (a screenshot of
// the last frame wants every frame drawn). Pin the program (taskset): the
// runs inherit it.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Timing {
    double wall = 0;  // seconds
    double cpu = 0;   // user and system seconds, the child's own threads included
};

// Runs `args` in `folder`, its output thrown away. False when it fails.
bool runTimed(const std::vector<std::string>& args, const std::string& folder, Timing* timing)
{
    std::vector<char*> argv;
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        return false;
    }
    timing->wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    timing->cpu += seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> demo(const std::vector<std::string>& outputs)
{
    std::vector<std::string> args = {MODELER_HOST_EXECUTABLE, "--headless", "--demo",       "--workdir", ".",
                                     "--no-progress",         "--modeler",  MODELER_LIBRARY};
    args.insert(args.end(), outputs.begin(), outputs.end());
    args.push_back(SPRING_PLUGIN);
    return args;
}

// One case: its name, the commands it runs in turn, and the case it is
// measured against, if any.
struct WholeRun {
    const char* name;
    std::vector<std::vector<std::string>> commands;
    const char* against = nullptr;
};

std::vector<WholeRun> wholeRuns()
{
    return {
        {"none", {demo({})}},
        {"mp4", {demo({"--video", "demo.mp4"})}},
        {"webm", {demo({"--video", "demo.webm"})}},
        {"mkv", {demo({"--video", "demo.mkv"})}},
        {"gif", {demo({"--gif", "demo.gif"})}},
        {"png", {demo({"--frames-dir", "frames", "--overwrite-frames"})}},
        {"gif_every_4_drawn", {demo({"--gif", "demo.gif", "--gif-every", "4", "--screenshot", "last.png"})}},
        {"gif_every_4", {demo({"--gif", "demo.gif", "--gif-every", "4"})}, "gif_every_4_drawn"},
        {"make_demo_drawn", {demo({"--gif", "demo.gif", "--sheet", "demo.png", "--screenshot", "last.png"})}},
        {"make_demo", {demo({"--gif", "demo.gif", "--sheet", "demo.png"})}, "make_demo_drawn"},
        {"png_then_ffmpeg",
         {demo({"--frames-dir", "frames", "--overwrite-frames"}),
          {"ffmpeg", "-y", "-loglevel", "error", "-framerate", "60", "-i", "frames/frame-%05d.png", "-c:v", "libx264",
           "-pix_fmt", "yuv420p", "ffmpeg.mp4"}}},
    };
}

std::size_t indexOf(const std::vector<WholeRun>& runs, const std::string& name)
{
    std::size_t i = 0;
    while (i + 1 < runs.size() && runs[i].name != name) {
        ++i;
    }
    return i;
}

void BM_WholeDemoRuns(benchmark::State& state)
{
    const std::string folder = (std::filesystem::temp_directory_path() / "bench-whole-run-XXXXXX").string();
    std::string made = folder;
    if (mkdtemp(made.data()) == nullptr) {
        state.SkipWithError("cannot make a folder for the runs");
        return;
    }
    const std::vector<WholeRun> runs = wholeRuns();
    std::vector<Timing> timings(runs.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < runs.size(); ++i) {
            for (const std::vector<std::string>& command : runs[i].commands) {
                if (!runTimed(command, made, &timings[i])) {
                    state.SkipWithError((std::string(runs[i].name) + ": " + command[0] + " failed").c_str());
                    std::filesystem::remove_all(made);
                    return;
                }
            }
        }
    }
    const double none = timings[0].wall;
    const double route = timings.back().wall;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::string name = runs[i].name;
        state.counters[name + "_vs_none"] = timings[i].wall / none;
        state.counters[name + "_cores"] = timings[i].cpu / timings[i].wall;
        if (i + 1 < runs.size()) {
            state.counters[name + "_vs_png_then_ffmpeg"] = timings[i].wall / route;
        }
        if (runs[i].against != nullptr) {
            state.counters[name + "_vs_" + runs[i].against] = timings[i].wall /
                                                              timings[indexOf(runs, runs[i].against)].wall;
        }
    }
    state.counters["none_s"] = none / static_cast<double>(state.iterations());
    std::filesystem::remove_all(made);
}
BENCHMARK(BM_WholeDemoRuns)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
