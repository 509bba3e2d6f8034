/*
 * Sleeps until a stored due time, then sets the next one.
 */
#include "host/window/frame_pacer.h"

#include <GLFW/glfw3.h>

#include <chrono>
#include <cmath>
#include <thread>

void FramePacer::waitForNextFrame(double step)
{
    const double now = glfwGetTime();
    if (nextFrameAt_ > now) {
        std::this_thread::sleep_for(std::chrono::duration<double>(nextFrameAt_ - now));
    }
    // Counting from the later time drops any delay: due at 10, called at 13 with step 1, the next
    // frame is due at 14.
    nextFrameAt_ = std::fmax(now, nextFrameAt_) + step;
}
