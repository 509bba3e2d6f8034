// Files: a plug-in writes nowhere but its work folder. Seen by snapshots:
// the check runs the plug-in in a fresh work folder made for it, and lists
// before and after the folder the validator started in, the plug-in's own
// folder and the work folder's parent (what "../name" reaches).

#include <dirent.h>
#include <ftw.h>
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

constexpr int kFrames = 120;

struct Entry {
    long long size;
    long long modified;
    bool operator!=(const Entry& other) const { return size != other.size || modified != other.modified; }
};
using Snapshot = std::map<std::string, Entry>;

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
            if (lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
                shot[path] = {static_cast<long long>(info.st_size),
                              static_cast<long long>(info.st_mtim.tv_sec) * 1000000000ll + info.st_mtim.tv_nsec};
            }
        }
        closedir(dir);
    }
    return shot;
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

int removeOne(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

// `path` from the starting folder, when it names a file by its folder.
std::string fromStart(const std::string& path)
{
    char whole[PATH_MAX];
    return path.find('/') != std::string::npos && realpath(path.c_str(), whole) ? std::string(whole) : path;
}

CheckOutcome nothingOutsideWorkFolder(const CheckSettings& given)
{
    // The work folder is entered before loading: the paths must not depend on it.
    const CheckSettings settings{fromStart(given.pluginPath), fromStart(given.modelerPath)};
    char start[PATH_MAX];
    if (!getcwd(start, sizeof start)) {
        return skipped("the starting folder cannot be named");
    }
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/modeler-validate-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) {
        return skipped("no fresh folder can be made in " + folderOf(pattern));
    }
    const std::string parent = name.data();
    const std::string work = parent + "/work";
    mkdir(work.c_str(), 0700);
    const std::string pluginFolder = folderOf(settings.pluginPath);
    const std::vector<std::string> watched = {start, pluginFolder, parent};
    const Snapshot before = snapshot(watched);

    CheckOutcome outcome = passed();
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
        const Snapshot after = snapshot(watched);
        for (const auto& file : after) {
            auto old = before.find(file.first);
            if (old == before.end() || old->second != file.second) {
                outcome = failed(std::string(old == before.end() ? "wrote the new file " : "changed the file ") +
                                 file.first + ", outside its work folder");
                break;
            }
        }
        if (outcome.verdict == Verdict::Passed && !plugin) {
            outcome = skipped("the plug-in does not start: " + error);
        }
        const int back = chdir(start);
        (void)back;
    }
    nftw(parent.c_str(), removeOne, 16, FTW_DEPTH | FTW_PHYS);
    return outcome;
}

}  // namespace

std::vector<ValidationCheck> fileChecks()
{
    return {
        {"files.outside-work-folder",
         "run in a fresh work folder, writes no file in the folder the validator started in, in its own folder or "
         "in the work folder's parent",
         120, nothingOutsideWorkFolder},
    };
}
