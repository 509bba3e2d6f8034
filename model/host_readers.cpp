/*
 * Forwards each read straight to hostCallbacks, whose matching entry must be set before the call.
 */
#include "model/host_readers.h"

#include "model/host_callbacks.h"

double sliderValue(int controlId) { return hostCallbacks.getSliderValue(modelId, controlId); }

bool buttonState(int controlId) { return hostCallbacks.getButtonState(modelId, controlId); }

double animationTime() { return hostCallbacks.getAnimationTime(); }
