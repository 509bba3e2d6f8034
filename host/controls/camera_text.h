#pragma once
// A view as the user writes it, on the command line (--camera 10,20,30) and
// in a session (camera 10 20 30), split into its words by the caller:
//   fit                            the view the host fits to what the
//                                  plug-in draws (Camera::framing)
//   YAW PITCH DISTANCE             that orbit about the fitted view's target
//   YAW PITCH DISTANCE TX TY TZ    a view of its own
// The fitted view needs a measuring repaint before the first frame
// (ModelerHost::fitCamera); a choice says whether it needs one, and makes
// its view once the fitted one is known.

#include <string>
#include <vector>

#include "host/controls/camera.h"

struct CameraChoice {
    enum class Form { Fit, AboutFittedTarget, Whole };
    Form form = Form::Fit;
    Camera view;  // AboutFittedTarget: its yaw, pitch and distance; Whole: all of it

    bool needsFit() const { return form != Form::Whole; }
    // The view chosen, given the fitted one.
    Camera resolve(const Camera& fitted) const;
};

// What is wrong with a camera's words, for the caller's own message.
enum class CameraTextFault {
    Count,   // not "fit", nor three or six words
    Number,  // a word is no number (parseReal); error: "'WORD' is not a number"
    Limits,  // the view breaks the camera's limits; error: "pitch 90 is outside -85..85"
};

// False with `fault` and `error` (one line; empty for Count).
bool parseCameraText(const std::vector<std::string>& words, CameraChoice* choice, CameraTextFault* fault,
                     std::string* error);

// A view's six words, YAW PITCH DISTANCE TX TY TZ, each the fewest digits
// that read back exactly: what a recording's camera line and the window's
// --camera readout write.
std::vector<std::string> cameraWords(const Camera& camera);
// The view as a --camera value, "YAW,PITCH,DISTANCE,TX,TY,TZ": the window's
// readout, which a run given it starts from exactly.
std::string cameraOptionText(const Camera& camera);
