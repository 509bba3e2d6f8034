/*
 * Hands a test one program run, either read back from a record or made on the spot.
 * recordSharedRun makes the run in the work folder and save() writes its output and status beside
 * it; later, in another process, SharedRun finds the same folder through recordFolder and load()
 * reads it. Both sides must therefore agree on SHARED_RUNS and on the kind's name.
 */
#include "tests/host/support/shared_run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kVariable = "SHARED_RUNS";

// The run's folder under SHARED_RUNS, or empty when the variable is not set.
std::string recordFolder(const SharedRunKind& kind)
{
    // An empty value counts as unset; otherwise the folder would be "/NAME" at the root of the
    // file system.
    const char* all = std::getenv(kVariable);
    return all == nullptr || *all == '\0' ? std::string() : std::string(all) + "/" + kind.name;
}

std::string workFolder(const std::string& folder) { return folder + "/work"; }

void save(const std::string& folder, const HostRun& run)
{
    writeTextFile(folder + "/stdout", run.out);
    writeTextFile(folder + "/stderr", run.err);
    // Last: a folder with a status holds a whole record.
    writeTextFile(folder + "/status", std::to_string(run.status) + " " + std::to_string(run.signal) + "\n");
}

// The recorded run; without a record, a status of -1 and the reason as its stderr.
HostRun load(const std::string& folder)
{
    HostRun run;
    std::istringstream status(readTextFile(folder + "/status"));
    if (!(status >> run.status >> run.signal)) {
        // A status file holding only "0" would leave 0 here and pass for a normal exit, so -1 is
        // put back.
        run.status = -1;
        run.err = "no run recorded in " + folder + " (its ctest fixture's setup test records it)";
        return run;
    }
    run.out = readTextFile(folder + "/stdout");
    run.err = readTextFile(folder + "/stderr");
    return run;
}

}  // namespace

SharedRun::SharedRun(const SharedRunKind& kind)
{
    const std::string folder = recordFolder(kind);
    if (!folder.empty()) {
        workdir_ = workFolder(folder);
        run_ = load(folder);
        return;
    }
    // Kept as a member so that the directory object lives as long as the paths file() gives out.
    own_ = std::make_unique<ScopedTempDir>(ScopedTempDir::Enter::No);
    workdir_ = own_->path();
    run_ = kind.make(workdir_);
}

int recordSharedRun(int argc, char** argv, const std::vector<SharedRunKind>& kinds)
{
    const SharedRunKind* kind = nullptr;
    for (const SharedRunKind& k : kinds) {
        // The argc test comes first, so argv[1] is not compared when no name was given.
        kind = argc == 2 && std::strcmp(argv[1], k.name) == 0 ? &k : kind;
    }
    if (kind == nullptr || recordFolder(*kind).empty()) {
        std::fprintf(stderr, "usage: SHARED_RUNS=FOLDER %s NAME, NAME one of:", argv[0]);
        for (const SharedRunKind& k : kinds) {
            std::fprintf(stderr, " %s", k.name);
        }
        std::fprintf(stderr, "\n");
        return 2;
    }
    const std::string folder = recordFolder(*kind);
    // Nothing of an earlier run may survive into this one.
    std::error_code failed;
    fs::remove_all(folder, failed);
    // Creates the run's folder together with work/, which save() relies on to write beside it.
    fs::create_directories(workFolder(folder), failed);
    if (failed) {
        std::fprintf(stderr, "%s: cannot make %s: %s\n", argv[0], folder.c_str(), failed.message().c_str());
        return 2;
    }
    const HostRun run = kind->make(workFolder(folder));
    save(folder, run);
    std::printf("%s: exit status %d, recorded in %s\n", kind->name, run.status, folder.c_str());
    return 0;
}
