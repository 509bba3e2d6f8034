#include "tests/host/app/golden_demo_run.h"

namespace {

HostRun runGoldenDemo(const std::string& workdir)
{
    HostInvocation call;
    call.args = {MODELER_HOST_EXECUTABLE,
                 "--headless",
                 "--demo",
                 "--workdir",
                 ".",
                 "--modeler",
                 MODELER_LIBRARY,
                 "--trace",
                 "t.csv",
                 "--sheet",
                 "sheet.png",
                 "--gif",
                 "demo.gif",
                 "--frames-dir",
                 "frames",
                 "--video",
                 "demo.mp4",
                 SPRING_PLUGIN};
    call.workdir = workdir;
    // The longest run of the suite, ten times as long under a sanitizer: it
    // has the whole of its setup test's time (TIMEOUT 600 in tests/host).
    call.timeoutSeconds = 600;
    return runProcess(call);
}

}  // namespace

const SharedRunKind kGoldenDemoRun = {"golden-demo", runGoldenDemo};
