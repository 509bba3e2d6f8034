// The comma-locale fixture's setup test: `make_comma_locale FOLDER` compiles
// the locale once for every test that requires the fixture (comma_locale.h).
// Where it cannot be made, it says why and still exits 0: the tests then skip
// with the reason, as they do run by hand.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/support/comma_locale.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::error_code failed;
    std::filesystem::remove_all(argv[1], failed);
    std::filesystem::create_directories(argv[1], failed);
    if (failed) {
        std::fprintf(stderr, "%s: cannot make %s: %s\n", argv[0], argv[1], failed.message().c_str());
        return 2;
    }
    std::string why;
    if (!compileCommaLocale(argv[1], &why)) {
        std::printf("no comma locale: %s\n", why.c_str());
        return 0;
    }
    std::printf("compiled %s into %s\n", CommaLocale::kName, argv[1]);
    return 0;
}
