#include "host/session/demo_session.h"

std::string demoSessionPath(const std::string& executableDirectory)
{
    return executableDirectory + "/../" MODELER_HOST_DATA_DIR "/demo.session";
}
