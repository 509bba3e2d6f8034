// modeler-host and modeler-validate start without the FFmpeg libraries: the
// host loads them for the first video a run writes, as the dynamic loader
// itself reports (LD_DEBUG=files), and says in one line when it cannot.

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "host/output/ffmpeg_library.h"
#include "tests/host/support/host_process.h"
#include "tests/host/support/video_reading.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kHost = MODELER_HOST_EXECUTABLE;
const std::string kValidate = MODELER_VALIDATE_EXECUTABLE;
const std::string kModeler = MODELER_LIBRARY;
const std::string kProbe = std::string(TEST_PLUGIN_DIR) + "/libprobe_plugin.so";

// Ten frames of the probe plug-in.
const char kTenFrames[] = "set alpha 8\nedit 10\n";

bool isFfmpegLibrary(const std::string& name)
{
    for (const char* library : {"libavcodec", "libavformat", "libavutil", "libswscale", "libswresample"}) {
        if (name.find(library) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The libraries the loader reported loading ("file=NAME [0];  needed by
// ...", "... dynamically loaded by ...") in every process of a run, each
// writing to a file of its own in `dir`.
std::set<std::string> librariesLoaded(const std::string& dir)
{
    std::set<std::string> loaded;
    DIR* folder = opendir(dir.c_str());
    if (folder == nullptr) {
        return loaded;
    }
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        for (const std::string& line : lines(readTextFile(dir + "/" + entry->d_name))) {
            const std::size_t at = line.find("file=");
            const std::size_t end = line.find(" [", at);
            if (at != std::string::npos && end != std::string::npos) {
                loaded.insert(line.substr(at + 5, end - at - 5));
            }
        }
    }
    closedir(folder);
    return loaded;
}

class FfmpegLoading : public ::testing::Test {
protected:
    // `program` run with `args` in the test's folder, the loader's report of
    // what it loads written under `report`.
    HostRun run(std::vector<std::string> args, const std::string& report, std::vector<std::string> env = {})
    {
        mkdir(dir_.file(report).c_str(), 0700);
        HostInvocation call;
        call.args = std::move(args);
        call.workdir = dir_.path();
        call.setEnv = std::move(env);
        call.setEnv.push_back("LD_DEBUG=files");
        call.setEnv.push_back("LD_DEBUG_OUTPUT=" + dir_.file(report + "/loader"));
        return runProcess(call);
    }

    std::vector<std::string> host(const std::vector<std::string>& args)
    {
        writeTextFile(dir_.file("s.session"), kTenFrames);
        std::vector<std::string> call = {kHost,    "--headless", "--no-progress", "--modeler", kModeler,
                                         "--size", "64x48",      "--session",     "s.session"};
        call.insert(call.end(), args.begin(), args.end());
        call.push_back(kProbe);
        return call;
    }

    ScopedTempDir dir_{ScopedTempDir::Enter::No};
};

TEST_F(FfmpegLoading, AHostRunLoadsTheLibrariesOnlyWhenItWritesAVideo)
{
    const std::string codec = FfmpegLibrary::builtAgainst()[FfmpegLibrary::kAvcodec];
    const HostRun still = run(host({"--gif", "a.gif"}), "still");
    ASSERT_EQ(still.status, 0) << still.err;
    const std::set<std::string> stillLoaded = librariesLoaded(dir_.file("still"));
    // The report is there to read: the plug-in itself is in it.
    ASSERT_EQ(stillLoaded.count(kProbe), 1u) << "the loader reported nothing of the plug-in's loading";
    for (const std::string& library : stillLoaded) {
        EXPECT_FALSE(isFfmpegLibrary(library)) << library << " loaded by a run that writes no video";
    }

    const HostRun video = run(host({"--video", "v.mp4"}), "video");
    ASSERT_EQ(video.status, 0) << video.err;
    EXPECT_EQ(librariesLoaded(dir_.file("video")).count(codec), 1u) << "the video's run loaded no " << codec;
    VideoContents contents;
    std::string error;
    ASSERT_TRUE(readVideo(dir_.file("v.mp4"), &contents, &error)) << error;
    EXPECT_EQ(contents.frames.size(), 10u);
}

TEST_F(FfmpegLoading, TheValidatorAndTheHostsItRunsLoadNoFfmpegLibrary)
{
    const HostRun checks = run({kValidate, "--modeler", kModeler, "--quick", "--only", "lifecycle.call-order", kProbe},
                               "checks");
    ASSERT_NE(checks.status, 2) << checks.err;
    const std::set<std::string> loaded = librariesLoaded(dir_.file("checks"));
    ASSERT_EQ(loaded.count(kProbe), 1u) << "the check loaded no plug-in: " << checks.out << checks.err;
    for (const std::string& library : loaded) {
        EXPECT_FALSE(isFfmpegLibrary(library)) << library << " loaded by the validator's run";
    }
}

// A library the loader finds but cannot load (here an empty file of its
// name, found first on LD_LIBRARY_PATH) stands for one not installed.
TEST_F(FfmpegLoading, AVideoWhoseLibraryCannotLoadIsRefusedInOneLineBeforeAnyFrame)
{
    const std::string codec = FfmpegLibrary::builtAgainst()[FfmpegLibrary::kAvcodec];
    const std::string libraries = dir_.file("libraries");
    mkdir(libraries.c_str(), 0700);
    writeTextFile(libraries + "/" + codec, "");
    const HostRun refused = run(host({"--video", "v.mp4"}), "refused",
                                {"LD_LIBRARY_PATH=" + libraries, "PROBE_LOG=" + dir_.file("probe.log")});
    EXPECT_EQ(refused.status, 2);
    const std::vector<std::string> said = lines(refused.err);
    ASSERT_EQ(said.size(), 1u) << refused.err;
    const std::string expected = "modeler-host: --video v.mp4: cannot load " + codec + ": " + libraries + "/" + codec;
    EXPECT_EQ(said[0].substr(0, expected.size()), expected) << said[0];
    EXPECT_FALSE(fileExists(dir_.file("v.mp4")));
    EXPECT_FALSE(fileExists(dir_.file("probe.log"))) << "no frame may run";
}

}  // namespace
