// A host process for the concurrent-save tests: in the current directory it
// loads the plug-in named on its command line, writes "ready" on its standard
// output, waits for one byte on its standard input, and then records COUNT
// waypoints with "save", the i-th at ("start(X)", "start(Y)", "start(Z)") =
// (WRITER, i, 0), so every record says which host wrote it and in what turn.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/gl/headless_context.h"
#include "host/modeler/modeler_observer.h"
#include "tests/support/loaded_plugin.h"
#include "tests/support/scripted_host.h"

namespace {

// Kept until the process exits, never torn down: closing the context makes
// Mesa unload its driver, and a leak checker would then report the driver's
// own allocations as lost.
HeadlessContext* volatile contextKeptUntilExit = nullptr;

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PLUGIN.so WRITER COUNT\n", argv[0]);
        return 2;
    }
    const double writer = std::atof(argv[2]);
    const int count = std::atoi(argv[3]);
    std::string error;
    contextKeptUntilExit = HeadlessContext::create(64, 64, &error).release();
    if (contextKeptUntilExit == nullptr) {
        std::fprintf(stderr, "%s: no OpenGL context: %s\n", argv[0], error.c_str());
        return 2;
    }
    contextKeptUntilExit->makeCurrent();
    modeler_set_drawing(0);  // the saves are what is tested; drawing only slows them
    auto plugin = PluginCopy::load(argv[1], &error);
    if (!plugin) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 2;
    }
    plugin->start();
    std::printf("ready\n");
    std::fflush(stdout);
    char go = 0;
    if (read(STDIN_FILENO, &go, 1) != 1) {
        return 2;
    }
    for (int i = 0; i < count; ++i) {
        plugin->saveAt(writer, i, 0.0);
    }
    return 0;
}
