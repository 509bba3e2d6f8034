#pragma once
// What the model reads from the host, always through the callbacks it keeps.
// Each call asks the host again, with the modelId current at that moment, and
// returns the answer unchanged: no cache, no clamp. Call them only from within
// redraw_driver.

// The slider's current value.
double sliderValue(int controlId);
// true while the button counts as pressed.
bool buttonState(int controlId);
// The host's animation time: constant while its animation stands still.
double animationTime();
