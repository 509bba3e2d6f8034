// restoreLoadValues puts the model back as a freshly loaded plug-in has it:
// every byte of the model's writable data. The test needs no list of the
// model's globals, so a global added without its line in restoreLoadValues
// fails it. Its ground is a private copy of libspring.so, whose writable data
// holds the model and nothing of the test's: the bytes right after dlopen are
// the load values; the model is then driven through the real entry points,
// and the library's own restoreLoadValues (hidden, found in the file's full
// symbol table) must give those bytes back. The copy links the same model
// objects as the tests' in-process fixture, which relies on the function.

#include <cxxabi.h>
#include <elf.h>
#include <link.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/elf_symbols.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/loaded_plugin.h"
#include "tests/support/model_contract.h"
#include "tests/support/scenarios.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// What restoreLoadValues leaves, as model_state.h says: the C locale the
// waypoint file keeps once made, and the entry points' guard of init.
const std::set<std::string> kLeftAsTheyAre = {
    "(anonymous namespace)::initStarted",
    "(anonymous namespace)::CNumbers::cLocale()::c",
    "guard variable for (anonymous namespace)::CNumbers::cLocale()::c",
};

std::string demangled(const std::string& name)
{
    int status = 0;
    char* text = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    if (status != 0 || text == nullptr) {
        return name;
    }
    std::string out = text;
    std::free(text);
    return out;
}

// The writable memory of one loaded object: its PT_LOAD segments with PF_W.
struct WritableRange {
    std::uintptr_t start;
    std::size_t size;
};

struct LoadedImage {
    std::uintptr_t base = 0;  // where the file's address 0 lies
    std::vector<WritableRange> writable;
};

// The loaded object one of whose segments holds `address`.
bool findImage(std::uintptr_t address, LoadedImage* image)
{
    struct Search {
        std::uintptr_t address;
        LoadedImage* image;
        bool found;
    } search{address, image, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            Search& s = *static_cast<Search*>(data);
            bool holds = false;
            std::vector<WritableRange> writable;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD) {
                    continue;
                }
                const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
                holds = holds || (s.address >= start && s.address - start < segment.p_memsz);
                if (segment.p_flags & PF_W) {
                    writable.push_back({start, segment.p_memsz});
                }
            }
            if (!holds) {
                return 0;
            }
            s.image->base = info->dlpi_addr;
            s.image->writable = writable;
            s.found = true;
            return 1;
        },
        &search);
    return search.found;
}

// Copies the segment byte by byte, unchecked by AddressSanitizer: the segment
// also holds the redzones it puts around each global, which a checked read
// (memcpy included, as the run-time intercepts it) reports as an overflow.
// The redzones never change, so they compare equal like any unused byte.
__attribute__((no_sanitize_address)) void copyUnchecked(const volatile std::uint8_t* from, std::size_t size,
                                                        std::uint8_t* to)
{
    for (std::size_t i = 0; i < size; ++i) {
        to[i] = from[i];
    }
}

std::vector<std::uint8_t> writableBytes(const LoadedImage& image)
{
    std::vector<std::uint8_t> bytes;
    for (const WritableRange& r : image.writable) {
        const std::size_t at = bytes.size();
        bytes.resize(at + r.size);
        copyUnchecked(reinterpret_cast<const volatile std::uint8_t*>(r.start), r.size, bytes.data() + at);
    }
    return bytes;
}

// The fresh copy of the plug-in under test, with what is known of it: where
// it lies, its own symbols, and its writable bytes at their load values.
class ModelState : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        resetHostScript();
        std::string error;
        ASSERT_TRUE(readElfSymbols(builtPluginPath(), ElfSymbolTable::Full, &symbols_, &error)) << error;
        plugin_ = PluginCopy::loadBuilt(&error);
        ASSERT_NE(plugin_, nullptr) << error;
        ASSERT_TRUE(findImage(reinterpret_cast<std::uintptr_t>(plugin_->init), &image_));
        ASSERT_FALSE(image_.writable.empty());
        loadValues_ = writableBytes(image_);
    }

    // Where the copy put the symbol of that (demangled) name; 0 when it has none.
    std::uintptr_t addressOf(const std::string& name) const
    {
        for (const ElfSymbol& s : symbols_) {
            if (s.defined && demangled(s.name) == name) {
                return image_.base + s.address;
            }
        }
        return 0;
    }

    template <class T>
    T& global(const std::string& name) const
    {
        const std::uintptr_t at = addressOf(name);
        if (at == 0) {
            ADD_FAILURE() << builtPluginPath() << " has no variable " << name << " in its symbol table";
            static T none{};
            return none;
        }
        return *reinterpret_cast<T*>(at);
    }

    // The variables whose bytes differ from their load values now; bytes that
    // belong to no variable are named by their address in the file.
    std::set<std::string> changedSinceLoad() const
    {
        const std::vector<std::uint8_t> now = writableBytes(image_);
        std::set<std::string> changed;
        std::size_t at = 0;
        for (const WritableRange& r : image_.writable) {
            for (std::size_t i = 0; i < r.size; ++i, ++at) {
                if (now[at] != loadValues_[at]) {
                    changed.insert(variableAt(r.start + i - image_.base));
                }
            }
        }
        return changed;
    }

    std::string variableAt(std::uint64_t address) const
    {
        for (const ElfSymbol& s : symbols_) {
            if (s.defined && s.type == STT_OBJECT && address >= s.address && address - s.address < s.size) {
                return demangled(s.name);
            }
        }
        char text[64];
        std::snprintf(text, sizeof text, "no variable, address 0x%llx", static_cast<unsigned long long>(address));
        return text;
    }

    // What a host of the linked-in model does to start it afresh: the stream
    // and the creature are the caller's to release first. The creature is
    // kept, as a loaded plug-in keeps its own, so that a leak checker sees it;
    // the list is never destroyed, since the leak checker looks only after
    // the static destructors have run.
    void restoreLoadValues()
    {
        static std::vector<void*>& keptCreatures = *new std::vector<void*>;
        std::FILE*& stream = global<std::FILE*>("waypointFile");
        if (stream != nullptr) {
            std::fclose(stream);
            stream = nullptr;
        }
        keptCreatures.push_back(global<void*>("creatureSystem"));
        const std::uintptr_t restore = addressOf("restoreLoadValues()");
        ASSERT_NE(restore, 0u) << builtPluginPath() << " has no restoreLoadValues in its symbol table";
        reinterpret_cast<void (*)()>(restore)();
    }

    ScopedTempDir dir_;
    std::unique_ptr<PluginCopy> plugin_;
    std::vector<ElfSymbol> symbols_;
    LoadedImage image_;
    std::vector<std::uint8_t> loadValues_;
};

// Everything below goes through the host's entry points only.

void play(PluginCopy& plugin, int frames)
{
    for (int i = 0; i < frames; ++i) {
        hostScript().time += kFrame;
        plugin.frame();
    }
}

// Waypoints read from the file and saved, off the platform's right edge, so
// that the first hop hovers and falls soon; the panel moved, "save" held down.
void editOverTheEdge(PluginCopy& plugin)
{
    HostScript& host = hostScript();
    host.press(contract::kReadFileButton);
    plugin.frame();
    plugin.saveAt(3.0, -0.9, -8.0);
    host.set(contract::kRotation, 10.0);
    host.set(contract::kUnawareness, 0.5);
    host.set(contract::kDelay, 1.0);
    host.set(contract::kStartX, 2.5);
    host.press(contract::kSaveButton);
    plugin.frame();
}

// The typical run to its end (the waypoint file closed), rewound, and begun again.
void runRewindAndPlay(PluginCopy& plugin)
{
    plugin.saveAt(kRunA.x, kRunA.y, kRunA.z);
    plugin.saveAt(kRunB.x, kRunB.y, kRunB.z);
    plugin.saveAt(kRunC.x, kRunC.y, kRunC.z);
    play(plugin, kRunFrames);
    hostScript().time = 0.0;
    plugin.frame();
    play(plugin, 5);
}

void editThenPlay(PluginCopy& plugin, int frames)
{
    editOverTheEdge(plugin);
    play(plugin, frames);
}

TEST_F(ModelState, AFreshCopyHasNoCreatureAndAHopPending)
{
    EXPECT_EQ(global<void*>("creatureSystem"), nullptr);
    EXPECT_TRUE(global<bool>("hopPending"));
    EXPECT_TRUE(global<bool>("needPushForce"));
}

// A moment of the model's life at which restoreLoadValues is called.
struct Moment {
    const char* name;
    void (*reach)(PluginCopy& plugin);  // after patchControl, assignID and init
};

class RestoreLoadValues : public ModelState, public ::testing::WithParamInterface<Moment> {};

TEST_P(RestoreLoadValues, GivesBackEveryByteOfTheModel)
{
    writeTextFile("temp.txt", "3 -0.9 -27\n ");
    plugin_->start(4);
    GetParam().reach(*plugin_);
    ASSERT_FALSE(changedSinceLoad().empty()) << "the model was not changed";

    restoreLoadValues();

    std::set<std::string> left = changedSinceLoad();
    for (const std::string& name : kLeftAsTheyAre) {
        left.erase(name);
    }
    std::string names;
    for (const std::string& name : left) {
        names += "\n  " + name;
    }
    EXPECT_TRUE(left.empty()) << "not back at their load values:" << names;
}

INSTANTIATE_TEST_SUITE_P(Moments, RestoreLoadValues,
                         ::testing::Values(Moment{"Started", [](PluginCopy&) {}}, Moment{"Edited", editOverTheEdge},
                                           Moment{"FirstHopLaunched", [](PluginCopy& p) { editThenPlay(p, 1); }},
                                           Moment{"HoveringEyesWide", [](PluginCopy& p) { editThenPlay(p, 12); }},
                                           Moment{"Falling", [](PluginCopy& p) { editThenPlay(p, 40); }},
                                           Moment{"RunEndedRewoundAndBegunAgain", runRewindAndPlay}),
                         [](const ::testing::TestParamInfo<Moment>& info) { return std::string(info.param.name); });

}  // namespace
