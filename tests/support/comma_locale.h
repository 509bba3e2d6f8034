#pragma once
// A locale whose decimal separator is a comma (German), compiled with
// localedef into a temporary folder of its own and found through LOCPATH, so
// a test can put the process or one thread in it. The folder and LOCPATH go
// again with the object.

#include <locale.h>

#include <memory>
#include <string>

class CommaLocale {
public:
    static constexpr const char* kName = "de_DE.UTF-8";

    // Null with `why` when no such locale can be made here (no localedef, no
    // locale sources): a reason to skip, not a failure.
    static std::unique_ptr<CommaLocale> make(std::string* why);
    ~CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

private:
    explicit CommaLocale(std::string folder) : folder_(std::move(folder)) {}
    std::string folder_;
};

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
