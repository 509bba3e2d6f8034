// modeler-validate: checks a model plug-in against the boundary.

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "host/validate/validator_run.h"

namespace {

// libmodeler.so as installed beside the validator (../lib), or the loader's search.
std::string defaultModelerPath()
{
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = '\0';
        std::string folder(self);
        folder = folder.substr(0, folder.rfind('/'));
        std::string beside = folder + "/../lib/libmodeler.so";
        struct stat info {};
        if (stat(beside.c_str(), &info) == 0) {
            return beside;
        }
    }
    return "libmodeler.so";
}

// modeler-host beside the validator: the checks run in it.
std::string defaultHostPath()
{
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        return "modeler-host";
    }
    self[n] = '\0';
    const std::string folder(self);
    return folder.substr(0, folder.rfind('/')) + "/modeler-host";
}

// `path` whole, when it names a file by its folder: the checks run elsewhere.
std::string fromHere(const std::string& path)
{
    char whole[PATH_MAX];
    return path.find('/') != std::string::npos && realpath(path.c_str(), whole) ? std::string(whole) : path;
}

}  // namespace

int main(int argc, char** argv)
{
    ValidatorOptions options;
    std::string error;
    if (!parseValidatorOptions(argc, argv, &options, &error)) {
        std::cerr << "modeler-validate: " << error << "\n";
        return 2;
    }
    if (options.help) {
        printValidatorHelp(std::cout);
        return 0;
    }
    if (options.modelerPath.empty()) {
        options.modelerPath = defaultModelerPath();
    }
    if (options.hostPath.empty()) {
        options.hostPath = defaultHostPath();
    }
    options.hostPath = fromHere(options.hostPath);
    if (!options.inProcess && !options.list && access(options.hostPath.c_str(), X_OK) != 0) {
        std::cerr << "modeler-validate: the checks run in modeler-host, which cannot be run from " << options.hostPath
                  << " (see --host)\n";
        return 2;
    }
    if (!options.sessionOut.empty()) {
        options.sessionOut = fromHere(options.sessionOut);
    }
    // Whatever a check leaves running comes back to the validator to end.
    adoptOrphans();
    options.pluginPath = fromHere(options.pluginPath);
    options.modelerPath = fromHere(options.modelerPath);
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here)) {
        std::cerr << "modeler-validate: the current folder cannot be named\n";
        return 2;
    }
    options.startFolder = here;
    return runValidator(options, std::cout, std::cerr);
}
