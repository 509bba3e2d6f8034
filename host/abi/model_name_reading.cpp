#include "host/abi/model_name_reading.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The page past the buffer, and where to go back to when the plug-in
// touches it. Set only around the one call, on the thread that makes it.
char* volatile guardPage = nullptr;
std::size_t guardBytes = 0;
sigjmp_buf backToHost;
struct sigaction crashReport {};

// A fault in the guard page goes back to the host; any other is a crash of
// the plug-in, left to the crash report installed before us: a fault comes
// again when its instruction runs again, a signal sent (raise) is sent again.
void onFault(int signal, siginfo_t* info, void* /*context*/)
{
    const bool fault = info->si_code > 0;  // from the kernel, with an address
    const char* address = static_cast<const char*>(info->si_addr);
    if (fault && guardPage != nullptr && address >= guardPage && address < guardPage + guardBytes) {
        siglongjmp(backToHost, 1);
    }
    sigaction(signal, &crashReport, nullptr);
    if (!fault) {
        raise(signal);
    }
}

std::string refusal(const std::string& why)
{
    return "plug-in refused: getExportModelName " + why + " (the name must fit in " +
           std::to_string(JELLY_MODEL_NAME_BYTES) + " bytes with its terminating zero)";
}

}  // namespace

bool readModelName(GetExportModelNameFn getExportModelName, std::string* name, std::string* error)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t bufferPages = (JELLY_MODEL_NAME_BYTES + page - 1) / page;
    const std::size_t mapped = (bufferPages + 1) * page;
    void* mapping = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        *error = "cannot map a buffer for the model's name: " + std::string(std::strerror(errno));
        return false;
    }
    char* guard = static_cast<char*>(mapping) + bufferPages * page;
    mprotect(guard, page, PROT_NONE);
    // Zero-filled, ending where the guard begins.
    char* buffer = guard - JELLY_MODEL_NAME_BYTES;

    struct sigaction action {};
    action.sa_sigaction = onFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &crashReport);
    guardPage = guard;
    guardBytes = page;
    const bool overran = sigsetjmp(backToHost, 1) != 0;
    if (!overran) {
        getExportModelName(buffer);
    }
    guardPage = nullptr;
    sigaction(SIGSEGV, &crashReport, nullptr);

    const void* end = std::memchr(buffer, '\0', JELLY_MODEL_NAME_BYTES);
    if (!overran && end != nullptr) {
        name->assign(buffer, static_cast<std::size_t>(static_cast<const char*>(end) - buffer));
    }
    munmap(mapping, mapped);
    if (overran) {
        *error = refusal("wrote past the end of its " + std::to_string(JELLY_MODEL_NAME_BYTES) + "-byte buffer");
        return false;
    }
    if (end == nullptr) {
        *error = refusal("left the name without a terminating zero");
        return false;
    }
    return true;
}
