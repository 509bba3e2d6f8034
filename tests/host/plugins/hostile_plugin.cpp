// A test plug-in that misbehaves in the one way named by $HOSTILE, and
// otherwise draws one box per frame:
//
//   exit, _exit          ends the process with exit(0) / _exit(0) in
//                        redraw_driver of frame $HOSTILE_FRAME (default 3)
//   exit-in-init         exit(0) in init
//   hang                 never returns from redraw_driver of frame $HOSTILE_FRAME
//   name=N               writes an N-byte model name (and its zero) into the buffer
//   unterminated-name    fills the 256-byte name buffer with no zero
//   nan-slider           registers the slider "nanny" with a NaN initial value
//   chatter              writes to its standard output in init and every frame,
//                        through stdio and through write(2)
//   sigint-in-init       raises SIGINT in init, then registers $HOSTILE_CONTROLS
//                        sliders (default 10)
//   init-false           init returns false
//   draw-in-init         calls box and sphere in init
//   push-no-pop          pushes the modelview matrix every frame, never pops it
//   bad-enum             glEnable(GL_TRIANGLES) every frame: GL_INVALID_ENUM
//   nan-box              box with a NaN side every frame
//   nan-matrix           box under a translation by infinity every frame
//   thread-exit, thread-_exit
//                        in redraw_driver of frame $HOSTILE_FRAME, starts a
//                        thread that calls exit(0) / _exit(0), and returns
//   thread-exit-joined   the same with exit(0), and waits for the thread
//   thread-crash         in redraw_driver of frame $HOSTILE_FRAME, a thread
//                        that raises SIGSEGV, waited for
//   thread-callbacks     in init, a thread that reads the slider "own" and the
//                        time and registers the slider "stray", waited for
//   atexit-_exit         in init, an exit handler that calls _exit(0)
//   fork-in-init         forks in init; the child sleeps $HOSTILE_SECONDS
//                        (default 30) and ends with _exit(0)
//   fork-junk            in redraw_driver of frame $HOSTILE_FRAME, forks a
//                        child that writes "junk" into every descriptor from
//                        3 to 1023 and ends; waits for it
//   ignore-stops-in-init ignores SIGINT, SIGTERM and SIGHUP in init and blocks them
//   close-all-fds        closes descriptors 0 to 1023 in init
//   throw-bad-alloc      throws std::bad_alloc out of redraw_driver of frame
//                        $HOSTILE_FRAME
//
// Each frame it appends "frame N" to $HOSTILE_LOG, when set, before it
// misbehaves, so a test can wait for a frame.

#include <GL/gl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "boundary/host_boundary.h"
#include "boundary/modeler.h"

namespace {

AddSliderFn addSlider = nullptr;
GetSliderValueFn getSliderValue = nullptr;
GetAnimationTimeFn getAnimationTime = nullptr;
int frame = 0;

bool mode(const char* name)
{
    const char* chosen = std::getenv("HOSTILE");
    return chosen != nullptr && std::strcmp(chosen, name) == 0;
}

int number(const char* variable, int otherwise)
{
    const char* text = std::getenv(variable);
    return text != nullptr ? std::atoi(text) : otherwise;
}

void logFrame()
{
    if (const char* path = std::getenv("HOSTILE_LOG")) {
        if (std::FILE* log = std::fopen(path, "a")) {
            std::fprintf(log, "frame %d\n", frame);
            std::fclose(log);
        }
    }
}

void chatter(const char* where)
{
    std::printf("plug-in chatter from %s\n", where);
    std::fflush(stdout);
    const char raw[] = "plug-in raw write\n";
    (void)!write(STDOUT_FILENO, raw, sizeof raw - 1);
}

void* exitFromThread(void*) { std::exit(0); }

void* underscoreExitFromThread(void*) { _exit(0); }

void* crashFromThread(void*)
{
    raise(SIGSEGV);
    return nullptr;
}

void* callbacksFromThread(void*)
{
    (void)getSliderValue(0, 1);
    (void)getAnimationTime();
    addSlider(2, "stray", 0.0f, 1.0f, 0.1f, 0.5f);
    return nullptr;
}

// A thread of the plug-in's own; `wait`: joined before the entry point returns.
void onThread(void* (*body)(void*), bool wait)
{
    pthread_t thread;
    if (pthread_create(&thread, nullptr, body, nullptr) != 0) {
        return;
    }
    if (wait) {
        pthread_join(thread, nullptr);
    } else {
        pthread_detach(thread);
    }
}

void underscoreExitAtExit() { _exit(0); }

void forkChild()
{
    if (fork() == 0) {
        sleep(static_cast<unsigned>(number("HOSTILE_SECONDS", 30)));
        _exit(0);
    }
}

// What a careless child does with the descriptors it inherits.
void forkJunkWriter()
{
    const pid_t child = fork();
    if (child == 0) {
        for (int descriptor = 3; descriptor < 1024; ++descriptor) {
            (void)!write(descriptor, "junk", 4);
        }
        _exit(0);
    }
    if (child > 0) {
        waitpid(child, nullptr, 0);
    }
}

void ignoreStops()
{
    sigset_t stops;
    sigemptyset(&stops);
    for (const int stop : {SIGINT, SIGTERM, SIGHUP}) {
        signal(stop, SIG_IGN);
        sigaddset(&stops, stop);
    }
    sigprocmask(SIG_BLOCK, &stops, nullptr);
}

void closeAll()
{
    for (int descriptor = 0; descriptor < 1024; ++descriptor) {
        close(descriptor);
    }
}

// The modes that act in init, each by its own function.
void misbehaveInInit()
{
    const struct {
        const char* name;
        void (*act)();
    } actions[] = {{"thread-callbacks", [] { onThread(callbacksFromThread, true); }},
                   {"atexit-_exit", [] { std::atexit(underscoreExitAtExit); }},
                   {"fork-in-init", forkChild},
                   {"ignore-stops-in-init", ignoreStops},
                   {"close-all-fds", closeAll}};
    for (const auto& action : actions) {
        if (mode(action.name)) {
            action.act();
        }
    }
}

// The modes that start a thread in redraw_driver of the chosen frame.
void misbehaveOnThread()
{
    const struct {
        const char* name;
        void* (*body)(void*);
        bool wait;
    } threads[] = {{"thread-exit", exitFromThread, false},
                   {"thread-_exit", underscoreExitFromThread, false},
                   {"thread-exit-joined", exitFromThread, true},
                   {"thread-crash", crashFromThread, true}};
    for (const auto& thread : threads) {
        if (mode(thread.name)) {
            onThread(thread.body, thread.wait);
        }
    }
}

}  // namespace

extern "C" {

JELLY_ENTRY_POINT void patchControl(AnyHostFn, AddSliderFn slider, AddButtonFn, AnyHostFn, GetSliderValueFn value,
                                    AnyHostFn, GetButtonStateFn, GetAnimationTimeFn time, AnyHostFn, AnyHostFn)
{
    addSlider = slider;
    getSliderValue = value;
    getAnimationTime = time;
}

JELLY_ENTRY_POINT void getExportModelName(char* name)
{
    const char* chosen = std::getenv("HOSTILE");
    if (chosen != nullptr && std::strncmp(chosen, "name=", 5) == 0) {
        const int length = std::atoi(chosen + 5);
        // Byte by byte, front to back, as a plug-in's own loop overruns: the
        // first byte past the buffer is the one that faults. (memset would
        // let a sanitizer check the whole range first, and stop the host
        // over memory the plug-in never reached.)
        volatile char* out = name;
        for (int i = 0; i < length; ++i) {
            out[i] = 'n';
        }
        out[length] = '\0';
    } else if (mode("unterminated-name")) {
        std::memset(name, 'u', 256);
    } else {
        std::strcpy(name, "hostile");
    }
}

JELLY_ENTRY_POINT void assignID(int) {}

JELLY_ENTRY_POINT bool init(void)
{
    if (mode("exit-in-init")) {
        std::exit(0);
    }
    if (mode("nan-slider")) {
        addSlider(1, "nanny", 0.0f, 1.0f, 0.1f, std::nanf(""));
    }
    if (mode("thread-callbacks")) {
        addSlider(1, "own", 0.0f, 1.0f, 0.1f, 0.5f);
    }
    misbehaveInInit();
    if (mode("chatter")) {
        chatter("init");
    }
    if (mode("draw-in-init")) {
        box(1.0, 1.0, 1.0);
        sphere(1.0);
    }
    if (mode("init-false")) {
        return false;
    }
    if (mode("sigint-in-init")) {
        raise(SIGINT);
        const int count = number("HOSTILE_CONTROLS", 10);
        for (int id = 0; id < count; ++id) {
            addSlider(id, ("s" + std::to_string(id)).c_str(), 0.0f, 1.0f, 0.1f, 0.5f);
        }
    }
    return true;
}

JELLY_ENTRY_POINT void redraw_driver(int, int)
{
    logFrame();
    if (frame == number("HOSTILE_FRAME", 3)) {
        if (mode("exit")) {
            std::exit(0);
        }
        if (mode("_exit")) {
            _exit(0);
        }
        if (mode("hang")) {
            for (;;) {
                sleep(1);
            }
        }
        misbehaveOnThread();
        if (mode("fork-junk")) {
            forkJunkWriter();
        }
        if (mode("throw-bad-alloc")) {
            throw std::bad_alloc();
        }
    }
    if (mode("chatter")) {
        chatter("redraw_driver");
    }
    if (mode("push-no-pop")) {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
    }
    if (mode("bad-enum")) {
        glEnable(GL_TRIANGLES);
    }
    if (mode("nan-box")) {
        box(std::nan(""), 0.25, 1.0);
    }
    if (mode("nan-matrix")) {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glTranslated(HUGE_VAL, 0.0, 0.0);
        box(0.5, 0.25, 1.0);
        glPopMatrix();
    }
    box(0.5, 0.25, 1.0);
    ++frame;
}

}  // extern "C"
