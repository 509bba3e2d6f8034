/*
 * Turns a session's files into replacements in the given directory, checks them all together and
 * only then writes them.
 */
#include "host/session/session_files.h"

#include <vector>

bool writeSessionFiles(const Session& session, const std::string& directory, const std::vector<KeptFile>& kept,
                       ReplacedFiles* previous, std::string* error)
{
    std::vector<FileReplacement> files;
    for (const SessionFile& file : session.files) {
        files.push_back({directory + "/" + file.name, file.text});
    }
    CheckedReplacements checked;
    if (!checkReplacements(files, "the session", kept, &checked, error)) {
        return false;
    }
    if (previous != nullptr) {
        return replaceFiles(checked, previous, error);
    }
    ReplacedFiles written;
    // With no caller to hand the old contents to, they are discarded, but only once the writes
    // have succeeded; a failing discard fails the call.
    return replaceFiles(checked, &written, error) && written.discard(error);
}
