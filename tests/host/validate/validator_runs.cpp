/*
 * Runs the modeler-validate executable with the caller's arguments in a given folder, allowing ten
 * minutes, and offers its run on SPRING_PLUGIN as a kind that tests can share.
 */
#include "tests/host/validate/validator_runs.h"

HostRun validate(const std::vector<std::string>& args, const std::string& workdir)
{
    HostInvocation invocation;
    invocation.args = {MODELER_VALIDATE_EXECUTABLE};
    invocation.args.insert(invocation.args.end(), args.begin(), args.end());
    invocation.workdir = workdir;
    invocation.timeoutSeconds = 600;
    return runProcess(invocation);
}

namespace {

HostRun validateOurPlugin(const std::string& workdir) { return validate({SPRING_PLUGIN}, workdir); }

}  // namespace

const SharedRunKind kOurPluginValidated = {"our-plugin-validated", validateOurPlugin};
