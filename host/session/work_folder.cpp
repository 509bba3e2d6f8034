/*
 * Chooses the folder a run works in, moves the process there, and checks and writes the session's
 * files in it. plannedPath() and checkFiles() take the starting folder as an argument, so they can
 * run before the move. enter() changes the current directory and writeFiles() writes into whatever
 * that is by then, so enter() has to come first. previous_ carries what was replaced from
 * writeFiles() to putFilesBack(), keepFiles() or the destructor.
 */
#include "host/session/work_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "host/file/host_file_names.h"
#include "host/file/path_from_start.h"
#include "host/session/session_files.h"
#include "host/text/printable_text.h"

WorkFolder::WorkFolder(std::string given, bool ownFolder) : given_(std::move(given)), ownFolder_(ownFolder) {}

std::string WorkFolder::plannedPath(const std::string& start) const
{
    // A given folder wins over ownFolder_, here and in enter(); the two must choose alike, or
    // checkFiles() would look in another folder than the one written.
    if (!given_.empty()) {
        return pathFromStart(start, given_);
    }
    return ownFolder_ ? std::string() : start;
}

bool WorkFolder::enter(std::FILE* report, std::string* error)
{
    if (!given_.empty()) {
        if (chdir(given_.c_str()) != 0) {
            *error = "--workdir " + given_ + ": " + std::strerror(errno);
            return false;
        }
        return true;
    }
    if (!ownFolder_) {
        return true;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/modeler-host-demo-XXXXXX";
    // mkdtemp writes the name it picks over the X's in `folder` itself, so chdir and the report
    // line below both use the final path.
    if (mkdtemp(folder.data()) == nullptr || chdir(folder.c_str()) != 0) {
        *error = "cannot make a work folder for the demo (" + folder + "): " + std::strerror(errno) +
                 "; give one with --workdir DIR";
        return false;
    }
    std::fprintf(report, "work folder %s\n", folder.c_str());
    std::fflush(report);
    return true;
}

WorkFolder::~WorkFolder()
{
    // A destructor has no way to return a failure, so the error text is dropped.
    std::string ignored;
    previous_.discard(&ignored);
}

bool WorkFolder::checkFiles(const Session& session, const std::string& start, const std::vector<KeptFile>& kept,
                            std::string* error) const
{
    const std::string folder = plannedPath(start);
    if (folder.empty()) {
        return true;
    }
    for (const SessionFile& file : session.files) {
        if (isHostFileName(file.name)) {
            *error = session.name + ":" + std::to_string(file.line) + ": file " + printableExcerpt(file.name) +
                     ": names beginning .modeler-host- are the host's own, for the files it keeps beside yours";
            return false;
        }
        const std::string path = folder + "/" + file.name;
        const std::string target = linkTarget(path);
        struct stat info {};
        // stat follows links, so ENOENT for a path that is a link means nothing is at its end. A
        // plain name with no file yet passes, since the session may create it.
        if (target != path && stat(path.c_str(), &info) != 0 && errno == ENOENT) {
            *error = session.name + ":" + std::to_string(file.line) + ": file " + printableExcerpt(file.name) +
                     ": a symbolic link to " + target +
                     ", where no file is; the host does not write through a "
                     "dangling link";
            return false;
        }
        const FileIdentity id = fileIdentity(path);
        // File identities are compared, not path texts, because different paths can lead to one
        // file.
        for (const KeptFile& other : kept) {
            if (sameFile(id, fileIdentity(other.path))) {
                *error = session.name + ":" + std::to_string(file.line) + ": file " + printableExcerpt(file.name) +
                         ": that is " + other.what + "; the session would overwrite it";
                return false;
            }
        }
    }
    return true;
}

bool WorkFolder::writeFiles(const Session& session, const std::vector<KeptFile>& kept, std::string* error)
{
    return writeSessionFiles(session, currentDirectory(), kept, &previous_, error);
}

bool WorkFolder::putFilesBack(std::string* error) { return previous_.restore(error); }

bool WorkFolder::keepFiles(std::string* error) { return previous_.discard(error); }
