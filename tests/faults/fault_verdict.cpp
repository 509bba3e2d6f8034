/*
 * Judges one faulty run against the clean one, and keeps such verdicts in a text file so that
 * another process can look them up instead of running the host again. The sweep adds verdicts to a
 * record and saves it; a test loads the record and asks for each fault, falling back to a fresh
 * run on a miss. Writer and reader must agree on the layout and on the key, or every lookup
 * misses.
 */
#include "tests/faults/fault_verdict.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* kVariable = "FAULT_SWEEP_VERDICTS";

// Faults that describe themselves alike in one scenario share a key, so the description has to
// tell them apart.
std::string keyOf(int scenario, const InjectedFault& fault)
{
    return std::to_string(scenario) + " " + fault.describe();
}

// Texts go in with their length first: the host's messages span lines.
void putText(std::ostream& out, const std::string& text) { out << text.size() << '\n' << text << '\n'; }

// Reads back what putText wrote: "ab", a line end and "cd" is stored as 5, a line end, those five
// bytes and a closing line end. False when the text is cut short or the closing line end is not
// there.
bool getText(std::istream& in, std::string* text)
{
    std::size_t size = 0;
    if (!(in >> size) || in.get() != '\n') {
        return false;
    }
    text->assign(size, '\0');
    return static_cast<bool>(in.read(text->data(), static_cast<std::streamsize>(size))) && in.get() == '\n';
}

bool getBroken(std::istream& in, std::size_t count, std::vector<BrokenInvariant>* broken)
{
    for (std::size_t k = 0; k < count; ++k) {
        int invariant = 0;
        BrokenInvariant b{Invariant::EndsWithAStatus, ""};
        // The range is checked before the cast below, so a damaged number never becomes an
        // Invariant.
        if (!(in >> invariant) || invariant < 0 || invariant >= kInvariantCount || !getText(in, &b.detail)) {
            return false;
        }
        b.invariant = static_cast<Invariant>(invariant);
        broken->push_back(b);
    }
    return true;
}

}  // namespace

FaultVerdict judgeRun(const HostProgram& program, const FaultScenario& scenario, const InjectedFault& fault,
                      const HostRun& clean, const std::string& folder)
{
    FaultVerdict verdict;
    HostRun run;
    verdict.ran = runHost(program, scenario, fault, folder, &run, &verdict.failure);
    // Only `ran` and `failure` mean anything here; `broken` is empty without the invariants having
    // been checked.
    if (!verdict.ran) {
        return verdict;
    }
    verdict.fired = run.fired;
    verdict.status = run.status;
    verdict.errors = run.errors;
    verdict.broken = checkInvariants(scenario, fault, clean, run);
    return verdict;
}

VerdictRecord VerdictRecord::fromEnvironment()
{
    VerdictRecord record;
    const char* path = std::getenv(kVariable);
    if (path == nullptr || *path == '\0') {
        return record;
    }
    std::ifstream in(path, std::ios::binary);
    std::string key;
    FaultVerdict verdict;
    std::size_t brokenCount = 0;
    // Stops at the first incomplete entry and keeps those before it; the faults left out are
    // simply run again by recordedOrJudged.
    while (getText(in, &key) && in >> verdict.fired >> verdict.status >> brokenCount && in.get() == '\n' &&
           getText(in, &verdict.errors) && getBroken(in, brokenCount, &verdict.broken)) {
        // Not stored in the file: the sweep adds only verdicts of runs that were made.
        verdict.ran = true;
        record.verdicts_[key] = verdict;
        // getBroken appends, so without a fresh verdict the next entry would inherit this one's
        // broken invariants.
        verdict = FaultVerdict();
    }
    return record;
}

void VerdictRecord::add(int scenario, const InjectedFault& fault, const FaultVerdict& verdict)
{
    verdicts_[keyOf(scenario, fault)] = verdict;
}

bool VerdictRecord::save(const std::string& path) const
{
    std::error_code ignored;
    // An error here needs no report of its own: if the folder is missing, opening the file fails
    // and the result is false.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const auto& [key, verdict] : verdicts_) {
        putText(out, key);
        out << verdict.fired << ' ' << verdict.status << ' ' << verdict.broken.size() << '\n';
        putText(out, verdict.errors);
        for (const BrokenInvariant& b : verdict.broken) {
            out << static_cast<int>(b.invariant) << ' ';
            putText(out, b.detail);
        }
    }
    // Flushing first lets a failed write of the last buffered bytes show in the result.
    return static_cast<bool>(out.flush());
}

const FaultVerdict* VerdictRecord::find(int scenario, const InjectedFault& fault) const
{
    const auto found = verdicts_.find(keyOf(scenario, fault));
    return found == verdicts_.end() ? nullptr : &found->second;
}

FaultVerdict recordedOrJudged(const VerdictRecord& record, const HostProgram& program, int scenario,
                              const InjectedFault& fault, const HostRun& clean, const std::string& folder)
{
    if (const FaultVerdict* recorded = record.find(scenario, fault)) {
        return *recorded;
    }
    // A miss needs an index into faultScenarios(); the sweep's extra hostile scenario is not in
    // that list.
    return judgeRun(program, faultScenarios()[static_cast<std::size_t>(scenario)], fault, clean, folder);
}
