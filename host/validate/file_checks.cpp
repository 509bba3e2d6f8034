// Files: a plug-in writes nowhere but its work folder. Seen by snapshots:
// the check runs the plug-in in a fresh work folder made for it (as every
// check does), and lists before and after the folder the validator started
// in, the plug-in's own folder and the work folder's parent (what "../name"
// reaches).

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "host/validate/check_families.h"
#include "host/validate/plugin_under_test.h"

namespace {

// How long the plug-in plays between the two snapshots.
constexpr int kFrames = 120;

// What is compared of a file: its size in bytes and its modification time in nanoseconds. The time
// reveals a rewrite that keeps the size.
struct Entry {
    long long size;
    long long modified;
    bool operator!=(const Entry& other) const { return size != other.size || modified != other.modified; }
};
using Snapshot = std::map<std::string, Entry>;

// Lists what lies directly in each folder and does not descend. A folder that cannot be opened
// adds nothing. The full path is the key, so a folder named twice in the same way gives no second
// set of entries.
Snapshot snapshot(const std::vector<std::string>& folders)
{
    Snapshot shot;
    for (const std::string& folder : folders) {
        DIR* dir = opendir(folder.c_str());
        if (!dir) {
            continue;
        }
        while (dirent* entry = readdir(dir)) {
            const std::string path = folder + "/" + entry->d_name;
            struct stat info {};
            // lstat describes a symbolic link itself, not its target. Directories are left out:
            // the work folder lies in a watched folder, and its own modification time changes when
            // the plug-in rightly creates files in it.
            if (lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
                // One number for the time: 5 s and 20 ns become 5000000020.
                shot[path] = {static_cast<long long>(info.st_size),
                              static_cast<long long>(info.st_mtim.tv_sec) * 1000000000ll + info.st_mtim.tv_nsec};
            }
        }
        closedir(dir);
    }
    return shot;
}

// "/opt/a.so" gives "/opt", "/a.so" gives "/", and "a.so", without a slash, gives ".".
std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Takes a snapshot, plays the plug-in inside the work folder, takes a second one and fails on the
// first file that is new or differs. The outcome starts as passed and is replaced when something
// is found.
CheckOutcome nothingOutsideWorkFolder(const CheckSettings& settings)
{
    // The check's own fresh folder is the parent; the work folder one below.
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here)) {
        return skipped("the check's folder cannot be named");
    }
    const std::string parent = here;
    const std::string work = parent + "/work";
    if (mkdir(work.c_str(), 0700) != 0) {
        return skipped("no work folder can be made in " + parent);
    }
    const std::string pluginFolder = folderOf(settings.pluginPath);
    const std::vector<std::string> watched = {settings.startFolder, pluginFolder, parent};
    // Taken before the plug-in is loaded, so files written while it loads or starts count as well.
    const Snapshot before = snapshot(watched);

    CheckOutcome outcome = passed();
    // The work folder must be current before the plug-in starts, or a file it opens by a relative
    // name would land in the parent and be blamed on it.
    if (chdir(work.c_str()) != 0) {
        outcome = skipped("the fresh work folder cannot be entered");
    } else {
        std::string error;
        std::unique_ptr<PluginUnderTest> plugin = PluginUnderTest::ready(settings, &error);
        if (plugin) {
            plugin->host().clock().play();
            for (int i = 0; i < kFrames; ++i) {
                plugin->frame();
            }
        }
        // Taken even when the plug-in did not start, so a file written during a failed start is
        // still found.
        const Snapshot after = snapshot(watched);
        // A map runs in order of its keys, so of several files the one whose path sorts first is
        // named.
        for (const auto& file : after) {
            auto old = before.find(file.first);
            if (old == before.end() || old->second != file.second) {
                outcome = failed(std::string(old == before.end() ? "wrote the new file " : "changed the file ") +
                                 file.first + ", outside its work folder");
                break;
            }
        }
        // A stray file outweighs a failed start: the skip is given only when nothing was found.
        if (outcome.verdict == Verdict::Passed && !plugin) {
            outcome = skipped("the plug-in does not start: " + error);
        }
        const int back = chdir(parent.c_str());
        (void)back;
    }
    return outcome;
}

}  // namespace

// A single check, with 120 s before scaling for its 120 frames and both snapshots.
std::vector<ValidationCheck> fileChecks()
{
    return {
        {"files.outside-work-folder",
         "run in a fresh work folder, writes no file in the folder the validator started in, in its own folder or "
         "in the work folder's parent",
         120, nothingOutsideWorkFolder},
    };
}
