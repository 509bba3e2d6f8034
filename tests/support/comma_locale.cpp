#include "tests/support/comma_locale.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <filesystem>

extern char** environ;

bool compileCommaLocale(const std::string& folder, std::string* why)
{
    std::string program = "localedef", input = "-i", inputName = "de_DE", charmap = "-f", charmapName = "UTF-8";
    std::string output = folder + "/" + CommaLocale::kName;
    char* argv[] = {program.data(),     input.data(),  inputName.data(), charmap.data(),
                    charmapName.data(), output.data(), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program.c_str(), &quiet, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&quiet);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid) {
        *why = "cannot run localedef (the libc-bin package)";
        return false;
    }
    // localedef exits with 1 on mere warnings: whether the locale loads is
    // what counts.
    return true;
}

std::unique_ptr<CommaLocale> CommaLocale::make(std::string* why)
{
    // Compiled once for the whole run by the comma-locale ctest fixture.
    const char* shared = std::getenv(kFolderVariable);
    const bool compiledHere = shared == nullptr || *shared == '\0';
    std::string folder = compiledHere ? (std::filesystem::temp_directory_path() / "comma-locale-XXXXXX").string()
                                      : std::string(shared);
    if (compiledHere && mkdtemp(folder.data()) == nullptr) {
        *why = "cannot make a folder for the locale";
        return nullptr;
    }
    std::unique_ptr<CommaLocale> locale(new CommaLocale(compiledHere ? folder : std::string()));
    if (compiledHere && !compileCommaLocale(folder, why)) {
        return nullptr;
    }
    setenv("LOCPATH", folder.c_str(), 1);
    const bool usable = std::setlocale(LC_ALL, kName) != nullptr;
    std::setlocale(LC_ALL, "C");
    if (!usable) {
        *why = std::string("localedef made no usable ") + kName + " in " + folder +
               " (its sources come with the locales package)";
        return nullptr;
    }
    return locale;
}

CommaLocale::~CommaLocale()
{
    unsetenv("LOCPATH");
    if (!ownFolder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(ownFolder_, ignored);
    }
}

InCommaLocale::InCommaLocale() : entered_(std::setlocale(LC_ALL, CommaLocale::kName) != nullptr) {}

InCommaLocale::~InCommaLocale() { std::setlocale(LC_ALL, "C"); }

locale_t newCommaThreadLocale()
{
    // Copied from the process's locale rather than made by newlocale, which,
    // given a locale name while LOCPATH is set, keeps a copy of LOCPATH it
    // never frees: a leak checker would report glibc's leak as the test's.
    if (std::setlocale(LC_ALL, CommaLocale::kName) == nullptr) {
        return locale_t{};
    }
    const locale_t copy = duplocale(LC_GLOBAL_LOCALE);
    std::setlocale(LC_ALL, "C");
    return copy;
}

std::string halfAsPrintfWritesIt()
{
    char text[32];
    std::snprintf(text, sizeof text, "%f", 0.5);
    return text;
}
