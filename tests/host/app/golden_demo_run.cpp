#include "tests/host/app/golden_demo_run.h"

namespace {

// The built-in demo, headless, with `outputs`, in `workdir`.
HostRun runDemo(const std::string& workdir, const std::vector<std::string>& outputs)
{
    HostInvocation call;
    call.args = {MODELER_HOST_EXECUTABLE, "--headless", "--demo", "--workdir", ".", "--modeler", MODELER_LIBRARY};
    call.args.insert(call.args.end(), outputs.begin(), outputs.end());
    call.args.push_back(SPRING_PLUGIN);
    call.workdir = workdir;
    // The longest run of the suite, ten times as long under a sanitizer: it
    // has the whole of its setup test's time (TIMEOUT 600 in tests/host).
    call.timeoutSeconds = 600;
    return runProcess(call);
}

HostRun runGoldenDemo(const std::string& workdir)
{
    return runDemo(workdir, {"--trace", "t.csv", "--sheet", "sheet.png", "--gif", "demo.gif", "--frames-dir", "frames",
                             "--video", "demo.mp4"});
}

HostRun runDemoWebm(const std::string& workdir) { return runDemo(workdir, {"--no-progress", "--video", "demo.webm"}); }

HostRun runDemoOneSample(const std::string& workdir)
{
    return runDemo(workdir, {"--no-progress", "--samples", "1", "--gif", "flat.gif", "--frames-dir", "frames"});
}

// As `make docs` makes the README's picture.
HostRun runDocsGif(const std::string& workdir)
{
    return runDemo(workdir, {"--no-progress", "--size", "320x240", "--gif-every", "4", "--gif", "demo.gif"});
}

}  // namespace

const SharedRunKind kGoldenDemoRun = {"golden-demo", runGoldenDemo};
const SharedRunKind kDemoWebmRun = {"demo-webm", runDemoWebm};
const SharedRunKind kDemoOneSampleRun = {"demo-one-sample", runDemoOneSample};
const SharedRunKind kDocsGifRun = {"docs-gif", runDocsGif};
