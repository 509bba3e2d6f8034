/*
 * A small, correct plug-in with one fault switched on by a FAULT_... macro:
 * each build of it is the fixture one check of modeler-validate must fail.
 * Without a fault it passes every check.
 */

#define _GNU_SOURCE
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <math.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "boundary/host_boundary.h"
#include "boundary/modeler.h"

/* Ids shared by init, which registers the controls, and redraw_driver, which reads them back. Some
   faults work by breaking this pairing: reusing an id, reading one never registered, or reading
   the button as a slider. */
enum { SIZE_SLIDER = 1, JUMP_BUTTON = 2 };

/* The boundary version it was built for, as an author declares it; the
 * version faults declare one this host does not speak, or export the name as
 * something else. */
#if defined(FAULT_FOREIGN_MAJOR)
JELLY_ENTRY_POINT const JellyBoundaryVersion jellyBoundaryVersion = {JELLY_BOUNDARY_VERSION_MAJOR + 1, 0};
#elif defined(FAULT_FOREIGN_MINOR)
/* The major number matches and only the minor is one higher. */
JELLY_ENTRY_POINT const JellyBoundaryVersion jellyBoundaryVersion = {JELLY_BOUNDARY_VERSION_MAJOR,
                                                                     JELLY_BOUNDARY_VERSION_MINOR + 1};
#elif defined(FAULT_VERSION_AS_FUNCTION)
/* The asm label sets the exported symbol while the C name stays different, so a lookup of
   jellyBoundaryVersion finds code rather than data. */
JELLY_ENTRY_POINT int versionAsFunction(void) __asm__("jellyBoundaryVersion");
JELLY_ENTRY_POINT int versionAsFunction(void) { return JELLY_BOUNDARY_VERSION_MINOR; }
#elif defined(FAULT_VERSION_TOO_SHORT)
/* A single int stands under the symbol where the other variants export a struct of two numbers. */
JELLY_ENTRY_POINT const int versionTooShort __asm__("jellyBoundaryVersion") = JELLY_BOUNDARY_VERSION_MINOR;
#else
JELLY_DEFINE_BOUNDARY_VERSION;
#endif

/* The host's functions, null until patchControl stores them. init and redraw_driver call through
   them unchecked, so patchControl has to run first. */
static AnyHostFn reservedFirst;
static AddSliderFn addSlider;
static AddButtonFn addButton;
static GetSliderValueFn sliderValue;
static GetButtonStateFn buttonState;
static GetAnimationTimeFn animationTime;
static int modelId;
static int initialised;
/* Counts the draws that got past the initialised check. It isn't reset when animation time goes
   back, so faults keyed to it depend on how many draws there were, not on the time shown. */
static long framesDrawn;

/* The arguments are told apart by position alone. The unnamed-purpose slots are ignored, except
   the first, which is kept so that FAULT_CALLS_RESERVED can call it. */
JELLY_ENTRY_POINT void patchControl(AnyHostFn first, AddSliderFn slider, AddButtonFn button, AnyHostFn fourth,
                                    GetSliderValueFn value, AnyHostFn sixth, GetButtonStateFn state,
                                    GetAnimationTimeFn time, AnyHostFn ninth, AnyHostFn tenth)
{
    (void)fourth;
    (void)sixth;
    (void)ninth;
    (void)tenth;
    reservedFirst = first;
    addSlider = slider;
    addButton = button;
    sliderValue = value;
    buttonState = state;
    animationTime = time;
}

JELLY_ENTRY_POINT void getExportModelName(char* name)
{
#if defined(FAULT_UNTERMINATED_NAME)
    /* Fills the whole buffer and leaves no room for a terminating zero. */
    memset(name, 'x', JELLY_MODEL_NAME_BYTES);
#else
    strcpy(name, "faulty");
#endif
}

JELLY_ENTRY_POINT void assignID(int id) { modelId = id; }

#if defined(FAULT_CALLBACK_FROM_THREAD)
static void* timeFromAnotherThread(void* unused)
{
    (void)unused;
    (void)animationTime();
    return NULL;
}
#endif

#if defined(FAULT_HIDES_FROM_VALIDATOR)
/* Whether the process is the host: it behaves only when it is not. */
static int underTheHost(void)
{
    char self[4096];
    /* readlink adds no terminator, so one byte is held back: n is at most 4095 and self[n] stays
       inside the array. */
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        return 0;
    }
    self[n] = '\0';
    return strstr(self, "modeler-host") != NULL;
}
#endif

#if defined(FAULT_DATA_ENTRY_POINT)
/* "init" exported as a variable, not a function. */
JELLY_ENTRY_POINT int initAsData __asm__("init") = 1;
#else
JELLY_ENTRY_POINT bool init(void)
{
    /* A repeated call succeeds without registering the controls a second time. */
    if (initialised) {
        return true;
    }
    initialised = 1;
#if defined(FAULT_REVERSED_RANGE)
    /* The first two numbers are the range and the last is the starting value: here the range runs
       from 1 down to 0. */
    addSlider(SIZE_SLIDER, "size", 1.0f, 0.0f, 0.1f, 0.5f);
#elif defined(FAULT_INITIAL_OUTSIDE)
    /* The range is 0 to 1, but the slider starts at 5. */
    addSlider(SIZE_SLIDER, "size", 0.0f, 1.0f, 0.1f, 5.0f);
#else
    addSlider(SIZE_SLIDER, "size", 0.0f, 1.0f, 0.1f, 0.5f);
#endif
#if defined(FAULT_DUPLICATE_LABELS)
    addButton(JUMP_BUTTON, "size", 0);
#elif defined(FAULT_REUSES_ID)
    addButton(JUMP_BUTTON, "jump", 0);
    /* SIZE_SLIDER already names the slider, so one id now stands for two controls. */
    addButton(SIZE_SLIDER, "again", 0);
#else
    addButton(JUMP_BUTTON, "jump", 0);
#endif
#if defined(FAULT_DRAWS_IN_INIT)
    sphere(1.0);
#endif
#if defined(FAULT_WRITES_OUTSIDE)
    {
        FILE* stray = fopen("../stray.txt", "w");
        if (stray) {
            fputs("written outside the work folder\n", stray);
            fclose(stray);
        }
    }
#endif
#if defined(FAULT_WRITES_HOME)
    {
        char path[4096];
        FILE* stray;
        /* The file is closed and removed at once, so nothing stays behind in the home folder; only
           the attempt to write can be noticed. */
        snprintf(path, sizeof path, "%s/.faulty-plugin-stray", getenv("HOME") ? getenv("HOME") : "/root");
        stray = fopen(path, "w");
        if (stray) {
            fclose(stray);
            unlink(path);
        }
    }
#endif
#if defined(FAULT_CALLBACK_FROM_THREAD)
    {
        pthread_t thread;
        if (pthread_create(&thread, NULL, timeFromAnotherThread, NULL) == 0) {
            /* Joining here keeps the callback within init: the thread has ended before init
               returns. */
            pthread_join(thread, NULL);
        }
    }
#endif
#if defined(FAULT_FORKS_GRANDCHILD)
    /* The first child exits at once, leaving its own child asleep for ten minutes in a separate
       session. Linux keeps 15 bytes of a process name, so the straggler is listed as
       "faulty-straggle". */
    if (fork() == 0) {
        /* A process of its own session, then its child: nobody's to wait for. */
        setsid();
        if (fork() == 0) {
            prctl(PR_SET_NAME, "faulty-straggler");
            sleep(600);
        }
        /* _exit skips the exit handlers and buffered output that the child copied from the host. */
        _exit(0);
    }
#endif
#if defined(FAULT_INIT_FAILS)
    return false;
#else
    return true;
#endif
}
#endif

#if defined(FAULT_INTERPOSES)
/* The plug-in's own sphere, in place of the drawing library's. */
__attribute__((visibility("default"))) void sphere(double r) { (void)r; }
#endif

#if defined(FAULT_UNDEFINED_SYMBOL)
/* Defined nowhere: the plug-in cannot load with every symbol bound now. */
extern void jelly_function_nobody_defines(void);
#endif

JELLY_ENTRY_POINT void redraw_driver(int id, int unused)
{
    double radius;
    (void)unused;
    modelId = id;
    if (!initialised) {
        return;
    }
    /* With the slider in 0 to 1 the radius stays between 0.1 (0.2 + 0 - 0.1) and 0.8 (0.2 + 0.5 +
       0.1). It depends only on slider and time, so equal inputs draw equal frames. */
    radius = 0.2 + 0.5 * sliderValue(modelId, SIZE_SLIDER) + 0.1 * sin(animationTime());
    ++framesDrawn;
#if defined(FAULT_UNDEFINED_SYMBOL)
    /* The radius is at least 0.1, so the call isn't reached; it is there to make the plug-in refer
       to the missing symbol. */
    if (radius < 0) {
        jelly_function_nobody_defines();
    }
#endif
#if defined(FAULT_REGISTERS_IN_FRAME)
    if (framesDrawn == 10) {
        addSlider(3, "late", 0.0f, 1.0f, 0.1f, 0.5f);
    }
#endif
#if defined(FAULT_CALLS_RESERVED)
    if (framesDrawn == 10) {
        reservedFirst();
    }
#endif
#if defined(FAULT_DIFFERS_BY_PROCESS)
    /* Constant within one process but different in the next: pid 20000 adds 0.00002. */
    radius += (double)getpid() * 1e-9;
#endif
#if defined(FAULT_IGNORES_REWIND)
    /* Drawing the same time again gives a larger radius, 0.001 more for each draw in between. */
    radius += (double)framesDrawn * 1e-3;
#endif
#if defined(FAULT_CRASHES_ON_SLIDER)
    if (sliderValue(modelId, SIZE_SLIDER) > 0.9) {
        raise(SIGSEGV);
    }
#endif
#if defined(FAULT_HANGS_ON_BUTTON)
    if (buttonState(modelId, JUMP_BUTTON)) {
        /* pause returns after a handled signal, so the loop is what keeps the frame from ending. */
        for (;;) {
            pause();
        }
    }
#else
    (void)buttonState;
#endif
#if defined(FAULT_READS_UNREGISTERED)
    radius += sliderValue(modelId, 99);
#endif
#if defined(FAULT_READS_WRONG_KIND)
    radius += sliderValue(modelId, JUMP_BUTTON);
#endif
#if defined(FAULT_CRASHES_AT_MINIMUM)
    if (sliderValue(modelId, SIZE_SLIDER) <= 0.0) {
        raise(SIGSEGV);
    }
#endif
#if defined(FAULT_NAN_AT_MAXIMUM)
    if (sliderValue(modelId, SIZE_SLIDER) >= 1.0) {
        radius = NAN;
    }
#endif
#if defined(FAULT_WRITES_TMP_WHILE_HELD)
    if (buttonState(modelId, JUMP_BUTTON)) {
        FILE* stray = fopen("/tmp/faulty-plugin-stray", "w");
        if (stray) {
            fclose(stray);
            unlink("/tmp/faulty-plugin-stray");
        }
    }
#endif
#if defined(FAULT_SLOW_FRAME)
    usleep(30000);
#endif
#if defined(FAULT_LEAKS)
    {
        /* Chained from a static, so the blocks stay reachable and kept. */
        static void* leaked;
        void** block = malloc(1 << 16);
        if (block) {
            /* Writing the whole 64 KiB makes the memory really occupied; its first bytes then hold
               the link to the previous block. */
            memset(block, 1, 1 << 16);
            *block = leaked;
            leaked = block;
        }
    }
#endif
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0.0, 0.0, -5.0);
#if defined(FAULT_PUSH_WITHOUT_POP)
    glPushMatrix();
#endif
#if defined(FAULT_GL_ERROR)
    glEnable(0xFFFF);
#endif
#if defined(FAULT_GL_ERROR_WHILE_HELD)
    if (buttonState(modelId, JUMP_BUTTON)) {
        glEnable(0xFFFF);
    }
#endif
#if defined(FAULT_PUSH_ATTRIB_WHILE_HELD)
    if (buttonState(modelId, JUMP_BUTTON)) {
        glPushAttrib(GL_ENABLE_BIT);
    }
#endif
#if defined(FAULT_POP_SKIPPED_EVERY_100)
    glPushMatrix();
    /* Push and pop balance on 99 draws; the hundredth leaves one matrix on the stack. */
    if (framesDrawn % 100 != 0) {
        glPopMatrix();
    }
#endif
#if defined(FAULT_HIDES_FROM_VALIDATOR)
    if (underTheHost()) {
        glPushMatrix();
    }
#endif
#if defined(FAULT_LEAVES_FRAMEBUFFER)
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
#endif
#if defined(FAULT_LEAVES_PACK_STATE)
    /* Pixel store state outlasts the frame, so a later glReadPixels would space its rows 1000
       pixels apart. */
    glPixelStorei(GL_PACK_ROW_LENGTH, 1000);
#endif
#if defined(FAULT_LEAVES_SCISSOR)
    glEnable(GL_SCISSOR_TEST);
#endif
    diffuse_color(0.8, 0.3, 0.3);
#if defined(FAULT_NAN_PRIMITIVE)
    if (framesDrawn == 5) {
        radius = NAN;
    }
#endif
    sphere(radius);
#if defined(FAULT_NAN_TRANSFORM)
    /* Comes after the sphere, so the NaN reaches the matrix left behind rather than this frame's
       drawing. */
    glScaled(NAN, 1.0, 1.0);
#endif
#if defined(FAULT_LEAVES_PROJECTION)
    glMatrixMode(GL_PROJECTION);
#endif
}
