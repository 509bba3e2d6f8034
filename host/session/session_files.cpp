#include "host/session/session_files.h"

#include <vector>

bool writeSessionFiles(const Session& session, const std::string& directory, ReplacedFiles* previous,
                       std::string* error)
{
    std::vector<FileReplacement> files;
    for (const SessionFile& file : session.files) {
        files.push_back({directory + "/" + file.name, file.text});
    }
    if (!checkReplacements(files, "the session", error)) {
        return false;
    }
    if (previous != nullptr) {
        return replaceFiles(files, previous, error);
    }
    ReplacedFiles written;
    return replaceFiles(files, &written, error) && written.discard(error);
}
