/*
 * Carries one check across a process boundary: one side packs the settings into a command line,
 * the other unpacks them by position, runs the named check and writes one verdict line to the
 * descriptor it was given. The two sides share nothing but the argument order, so a new setting
 * has to go into the enum, checkModeArguments and runCheckMode together. Progress goes to the same
 * descriptor and is set up before the check starts.
 */
#include "host/validate/check_host_mode.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "host/validate/check_families.h"
#include "host/validate/check_progress.h"
#include "host/validate/file_call_watch.h"
#include "host/validate/write_fence.h"

namespace {

// The arguments after kCheckModeArgument, in order.
enum Argument { Channel, Name, Level, Seed, Plugin, Modeler, Start, Folder, kArguments };

// Goes on after a short write or an interrupted call. Any other error drops the rest of the text,
// and the caller is not told.
void writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

const ValidationCheck* checkNamed(const std::string& name)
{
    for (const ValidationCheck& check : allChecks()) {
        if (name == check.name) {
            return &check;
        }
    }
    return nullptr;
}

CheckOutcome runNamed(char** arguments, const CheckSettings& settings)
{
    const ValidationCheck* check = checkNamed(arguments[Name]);
    if (check == nullptr) {
        return failed(std::string("modeler-host knows no check ") + arguments[Name]);
    }
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here)) {
        return skipped("the plug-in's work folder cannot be named");
    }
    // The watch needs the folder's name, hence getcwd first; watch and fence are both in place
    // before the check's own code runs.
    armFileCallWatch(here);
    fenceWritesTo(settings.checkFolder);
    try {
        return check->run(settings);
    } catch (const std::exception& e) {
        return failed(std::string("the check stopped on an exception: ") + e.what());
    }
}

}  // namespace

std::string verdictLine(const CheckOutcome& outcome)
{
    const char* word = outcome.verdict == Verdict::Passed   ? "passed"
                       : outcome.verdict == Verdict::Failed ? "failed"
                                                            : "skipped";
    std::string reason = outcome.reason;
    // The reader splits its input at newlines, so one inside the reason would cut the verdict
    // short: "a\nb" goes out as "a b".
    for (char& c : reason) {
        if (c == '\n') {
            c = ' ';
        }
    }
    return std::string("verdict ") + word + " " + reason + "\n";
}

std::vector<std::string> checkModeArguments(const std::string& hostPath, int fd, const ValidationCheck& check,
                                            const CheckSettings& settings)
{
    return {hostPath,
            kCheckModeArgument,
            std::to_string(fd),
            check.name,
            std::to_string(static_cast<int>(settings.strictness)),
            std::to_string(settings.seed),
            settings.pluginPath,
            settings.modelerPath,
            settings.startFolder,
            settings.checkFolder};
}

bool isCheckMode(int argc, char** argv) { return argc >= 2 && std::strcmp(argv[1], kCheckModeArgument) == 0; }

void runCheckMode(int argc, char** argv)
{
    // kArguments follows eight enumerators and so equals 8: argc must be 10, the program, the mode
    // argument and eight values.
    if (argc != 2 + kArguments) {
        const char line[] = "modeler-host: --validator-check is modeler-validate's own\n";
        writeAll(2, line);
        _exit(2);
    }
    char** arguments = argv + 2;
    const int fd = std::atoi(arguments[Channel]);
    CheckSettings settings;
    settings.strictness = static_cast<Strictness>(std::atoi(arguments[Level]) % 3);
    settings.seed = static_cast<unsigned>(std::strtoul(arguments[Seed], nullptr, 10));
    settings.pluginPath = arguments[Plugin];
    settings.modelerPath = arguments[Modeler];
    settings.startFolder = arguments[Start];
    settings.checkFolder = arguments[Folder];
    setProgressChannel(fd);
    writeAll(fd, verdictLine(runNamed(arguments, settings)));
    // No exit handlers: the plug-in's destructors are none of the verdict.
    _exit(0);
}
