/*
 * Finds the demo session relative to the executable's folder and hands it to readSessionText,
 * after catching a missing file.
 */
#include "host/session/demo_session.h"

#include <unistd.h>

#include <cerrno>

#include "host/session/session_reading.h"

std::string demoSessionPath(const std::string& executableDirectory)
{
    // MODELER_HOST_DATA_DIR must be a string literal: it is joined to its neighbours at compile
    // time.
    return executableDirectory + "/../" MODELER_HOST_DATA_DIR "/demo.session";
}

bool readDemoSession(const std::string& executableDirectory, std::string* text, std::string* error)
{
    const std::string path = demoSessionPath(executableDirectory);
    // Only ENOENT stops here; any other access failure goes on to readSessionText, whose result is
    // returned.
    if (access(path.c_str(), F_OK) != 0 && errno == ENOENT) {
        *error = "the demo session " + path +
                 " is missing; it is installed with the host, in " MODELER_HOST_DATA_DIR
                 " beside the host's bin folder";
        return false;
    }
    return readSessionText(path, text, error);
}
