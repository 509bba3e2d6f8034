/*
 * Sets up the host that the benchmarks share: the plug-in loaded, a scratch directory made
 * current, and the demo session's files written there. The constructor then replays that session
 * frame by frame. A failed load, parse, surface or init prints its error and exits with status 1.
 */
#include "bench/host/bench_host_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "host/session/session_files.h"
#include "host/session/session_parser.h"
#include "host/session/session_runner.h"

namespace {

std::string demoText()
{
    // A file that cannot be opened yields an empty text here, not an error.
    std::ifstream in(DEMO_SESSION_FILE);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

BenchHost::BenchHost()
{
    char pattern[] = "/tmp/bench-host-XXXXXX";
    // mkdtemp fills in the X's in place, so pattern must be a writable array.
    directory_ = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
    std::string error;
    HostSetup setup;
    setup.pluginPath = SPRING_PLUGIN;
    setup.modelerPath = MODELER_LIBRARY;
    host_ = ModelerHost::load(
        setup, [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }, &error);
    Session session;
    SessionSteps steps;
    // The order matters: host_ is tested before its clock is used, and chdir makes "." the scratch
    // directory for writeSessionFiles.
    if (!host_ || chdir(directory_.c_str()) != 0 || !parseSession(demoText(), "<demo>", &session, &error) ||
        !sessionSteps(session, host_->clock().step(), &steps, &error) ||
        !writeSessionFiles(session, ".", {}, nullptr, &error)) {
        std::fprintf(stderr, "bench_host: %s\n", error.c_str());
        std::exit(1);
    }
    surface_ = HeadlessSurface::create(kWidth, kHeight, 1, host_->panel(), &error);
    if (!surface_) {
        std::fprintf(stderr, "bench_host: %s\n", error.c_str());
        std::exit(1);
    }
    surface_->beginFrame();
    bool initialised = false;
    if (!host_->initialise(&initialised, &error)) {
        std::fprintf(stderr, "bench_host: %s\n", error.c_str());
        std::exit(1);
    }
    SessionRunner runner(session, steps, host_->panel(), host_->clock(), surface_->buttons(), host_->camera());
    while (runner.nextFrame()) {
        host_->drawFrame(kWidth, kHeight);
    }
    // Matches framesThisRun_ starting at 0; glFinish keeps the replay's pending drawing out of the
    // first timing.
    host_->clock().rewind();
    glFinish();
}
