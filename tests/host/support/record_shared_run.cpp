// The setup test of each shared run's ctest fixture: `record_shared_run NAME`
// makes the run of that name once, under SHARED_RUNS, for every test that
// requires the fixture (shared_run.h).
#include "tests/host/app/golden_demo_run.h"
#include "tests/host/support/shared_run.h"
#include "tests/host/validate/validator_runs.h"

int main(int argc, char** argv)
{
    return recordSharedRun(argc, argv,
                           {kGoldenDemoRun, kDemoWebmRun, kDemoOneSampleRun, kDocsGifRun, kOurPluginValidated});
}
