#pragma once
// A locale whose decimal separator is a comma (German), compiled with
// localedef and found through LOCPATH, so a test can put the process or one
// thread in it. Under ctest the comma-locale fixture compiles it once into
// the build tree and names the folder in COMMA_LOCALE; a test run by hand
// compiles it into a temporary folder of its own. LOCPATH, and a folder of
// its own, go again with the object.

#include <locale.h>

#include <memory>
#include <string>

class CommaLocale {
public:
    static constexpr const char* kName = "de_DE.UTF-8";
    // The environment variable naming the folder the fixture compiled it into.
    static constexpr const char* kFolderVariable = "COMMA_LOCALE";

    // Null with `why` when no such locale can be made here (no localedef, no
    // locale sources): a reason to skip, not a failure.
    static std::unique_ptr<CommaLocale> make(std::string* why);
    ~CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

private:
    explicit CommaLocale(std::string ownFolder) : ownFolder_(std::move(ownFolder)) {}
    std::string ownFolder_;  // removed with the object; empty for the fixture's
};

// Compiles the locale into `folder` (which exists); false with `why` when
// localedef cannot run here.
bool compileCommaLocale(const std::string& folder, std::string* why);

// Puts the process in the comma locale (setlocale, as a plug-in might) for
// the object's lifetime, then back in "C".
class InCommaLocale {
public:
    InCommaLocale();
    ~InCommaLocale();
    InCommaLocale(const InCommaLocale&) = delete;
    InCommaLocale& operator=(const InCommaLocale&) = delete;
    // False when the locale would not load.
    bool entered() const { return entered_; }

private:
    bool entered_ = false;
};

// The comma locale for one thread's uselocale, or null when it will not load;
// freed with freelocale. The process's locale is "C" again afterwards.
locale_t newCommaThreadLocale();

// 0.5 as printf's %f writes it in the current locale: "0,500000" proves a
// test really runs with a decimal comma.
std::string halfAsPrintfWritesIt();
