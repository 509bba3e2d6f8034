/*
 * Turns a view's words into a CameraChoice, and a Camera back into words. Parsing settles only the
 * form and the numbers; resolve supplies what depends on the fitted view, once that is known. The
 * limits are checked on the way in alone: writing a camera out tests nothing.
 */
#include "host/controls/camera_text.h"

#include <array>

#include "host/text/number_parser.h"
#include "host/text/number_text.h"
#include "host/text/quoted_text.h"

Camera CameraChoice::resolve(const Camera& fitted) const
{
    switch (form) {
    case Form::Fit: return fitted;
    // Built from the angles, distance and target alone, so the field of view and the clip planes
    // are the defaults, not those of `fitted`.
    case Form::AboutFittedTarget: return Camera(view.yawDegrees, view.pitchDegrees, view.distance, fitted.target);
    case Form::Whole: break;
    }
    return view;
}

bool parseCameraText(const std::vector<std::string>& words, CameraChoice* choice, CameraTextFault* fault,
                     std::string* error)
{
    if (words.size() == 1 && words[0] == "fit") {
        *choice = CameraChoice();
        return true;
    }
    if (words.size() != 3 && words.size() != 6) {
        *fault = CameraTextFault::Count;
        error->clear();
        return false;
    }
    // With three words the last three stay 0, so the target checked below is the origin, which is
    // within the limits; resolve puts the fitted target in its place.
    double numbers[6] = {};
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!parseReal(words[i], &numbers[i])) {
            *fault = CameraTextFault::Number;
            *error = shownQuoted(words[i]) + " is not a number";
            return false;
        }
    }
    // Without its own target the view is checked as it is written: the
    // fitted target keeps the limits already.
    const std::array<double, 3> target{numbers[3], numbers[4], numbers[5]};
    const std::string problem = Camera::viewProblem(numbers[0], numbers[1], numbers[2], target);
    if (!problem.empty()) {
        *fault = CameraTextFault::Limits;
        *error = problem;
        return false;
    }
    // Reached only after every check, so a failed parse leaves *choice as it was.
    choice->form = words.size() == 6 ? CameraChoice::Form::Whole : CameraChoice::Form::AboutFittedTarget;
    choice->view = Camera(numbers[0], numbers[1], numbers[2], target);
    return true;
}

std::vector<std::string> cameraWords(const Camera& camera)
{
    return {numberText(camera.yawDegrees), numberText(camera.pitchDegrees), numberText(camera.distance),
            numberText(camera.target[0]),  numberText(camera.target[1]),    numberText(camera.target[2])};
}

std::string cameraOptionText(const Camera& camera)
{
    std::string text;
    for (const std::string& word : cameraWords(camera)) {
        text += (text.empty() ? "" : ",") + word;
    }
    return text;
}
