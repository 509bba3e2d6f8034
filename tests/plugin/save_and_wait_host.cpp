// A host process for the crash-safety test: in the current directory it loads
// the plug-in named on its command line, records one waypoint with "save" at
// ("start(X)", "start(Y)", "start(Z)") = (1.5, -0.9, 0), writes "saved" on its
// standard output and then waits to be killed.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/gl/headless_context.h"
#include "tests/support/loaded_plugin.h"
#include "tests/support/model_contract.h"
#include "tests/support/scripted_host.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PLUGIN.so\n", argv[0]);
        return 2;
    }
    std::string error;
    auto gl = HeadlessContext::create(64, 64, &error);
    if (!gl) {
        std::fprintf(stderr, "%s: no OpenGL context: %s\n", argv[0], error.c_str());
        return 2;
    }
    gl->makeCurrent();
    auto plugin = PluginCopy::load(argv[1], &error);
    if (!plugin) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 2;
    }
    plugin->start();
    hostScript().set(contract::kStartX, 1.5);
    hostScript().set(contract::kStartY, -0.9);
    hostScript().set(contract::kStartZ, 0.0);
    hostScript().press(contract::kSaveButton);
    plugin->frame();
    std::printf("saved\n");
    std::fflush(stdout);
    for (;;) {
        pause();
    }
}
