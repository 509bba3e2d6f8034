#include "host/output/run_outputs.h"

#include <algorithm>
#include <utility>

#include "host/output/output_registry.h"
#include "host/text/counted_noun.h"
#include "host/text/listed_text.h"

RunOutputs::RunOutputs(const OutputSettings& settings, std::string start, int standardOutput) : settings_(settings)
{
    const OutputPlace place{std::move(start), standardOutput};
    for (const OutputKind& kind : outputKinds()) {
        if (kind.asked(settings_)) {
            outputs_.push_back(kind.make(settings_, place));
        }
    }
}

RunOutputs::~RunOutputs() = default;

std::vector<OutputPath> RunOutputs::paths() const
{
    std::vector<OutputPath> paths;
    for (const std::unique_ptr<FrameOutput>& output : outputs_) {
        OutputPath path;
        if (output->path(&path)) {
            paths.push_back(path);
        }
    }
    return paths;
}

std::string RunOutputs::firstAsked() const { return outputs_.empty() ? "" : outputs_.front()->option(); }

std::string RunOutputs::askedNames() const
{
    std::vector<std::string> names;
    for (const std::unique_ptr<FrameOutput>& output : outputs_) {
        names.push_back(output->askedName());
    }
    return listedText(names);
}

bool RunOutputs::checkRange(long long sessionFrames, std::string* error) const
{
    if (!settings_.ranged()) {
        return true;
    }
    if (sessionFrames == 0) {
        *error = "--frames needs a session (--session or --demo): it numbers the session's frames";
        return false;
    }
    if (settings_.lastFrame < sessionFrames) {
        return true;
    }
    const std::string asked = settings_.firstFrame == settings_.lastFrame
                                  ? "frame " + std::to_string(settings_.lastFrame)
                                  : "frames " + std::to_string(settings_.firstFrame) + "-" +
                                        std::to_string(settings_.lastFrame);
    *error = "--frames asks for " + asked + ", but the session draws " + countedNoun(sessionFrames, "frame") + ", 0-" +
             std::to_string(sessionFrames - 1);
    return false;
}

bool RunOutputs::check(const std::vector<KeptFile>& kept, long long sessionFrames, int width, int height,
                       std::string* error) const
{
    const OutputCheck run{sessionFrames, width, height};
    const auto asked = [&](const std::unique_ptr<FrameOutput>& output) { return output->checkAsked(run, error); };
    const auto placed = [&](const std::unique_ptr<FrameOutput>& output) { return output->checkPlace(run, error); };
    return std::all_of(outputs_.begin(), outputs_.end(), asked) && checkRange(sessionFrames, error) &&
           checkOutputPaths(paths(), kept, error) && std::all_of(outputs_.begin(), outputs_.end(), placed);
}

bool RunOutputs::inRange(const FrameRecord& record, bool fromSession) const
{
    return !settings_.ranged() ||
           (fromSession && record.index >= settings_.firstFrame && record.index <= settings_.lastFrame);
}

bool RunOutputs::checkNotHeldOpen(std::string* error) const { return checkNoOutputHeldOpen(paths(), error); }

bool RunOutputs::open(int width, int height, long long sessionFrames, bool headless, const ControlPanel& panel,
                      const AnimationClock& clock, const Camera& camera, const Session* session,
                      const CameraMove* cameraMove, std::string* error)
{
    const OutputOpening opening{width, height, sessionFrames, panel, clock, camera, session, cameraMove};
    const auto failed = std::find_if(outputs_.begin(), outputs_.end(),
                                     [&](const std::unique_ptr<FrameOutput>& o) { return !o->open(opening, error); });
    if (failed != outputs_.end()) {
        // Nothing is drawn: the files made before the one that failed hold
        // no frame, and are not left behind as if they were outputs.
        std::vector<std::string> removed;
        for (auto output = outputs_.begin(); output != failed + 1; ++output) {
            if ((*output)->removeIncomplete() == " (removed)") {
                removed.push_back((*output)->askedName());
            }
        }
        outputs_.clear();
        if (!removed.empty()) {
            *error += "; nothing was drawn: removed " + listedText(removed);
        }
        return false;
    }
    if (headless && sessionFrames > 0 && settings_.progress && ProgressBar::stderrIsTerminal()) {
        progress_ = std::make_unique<ProgressBar>(sessionFrames);
    }
    return true;
}

void RunOutputs::beforeFrame()
{
    for (const std::unique_ptr<FrameOutput>& output : outputs_) {
        if (output) {
            output->beforeFrame();
        }
    }
}

bool RunOutputs::addFrame(const FrameRecord& record, bool fromSession, const Picture& picture, std::string* error)
{
    const OutputFrame frame{record, fromSession, inRange(record, fromSession)};
    const bool wanted = std::any_of(outputs_.begin(), outputs_.end(),
                                    [&](const std::unique_ptr<FrameOutput>& o) { return o && o->wantsPicture(frame); });
    const Image shot = wanted ? picture() : Image();
    // An output that fails is dropped there and then, left as it is and
    // named; the frame still goes to every other one.
    std::vector<std::string> failures;
    for (std::unique_ptr<FrameOutput>& output : outputs_) {
        std::string failure;
        if (output && !output->addFrame(frame, wanted ? &shot : nullptr, &failure)) {
            failures.push_back(failure);
            output.reset();
            failed_ = true;
        }
    }
    ++frames_;
    if (progress_) {
        progress_->update(frames_);
    }
    if (failures.empty()) {
        return true;
    }
    *error = failures.front();
    for (std::size_t i = 1; i < failures.size(); ++i) {
        *error += "; " + failures[i];
    }
    return false;
}

void RunOutputs::endFrames()
{
    if (progress_) {
        progress_->finish();
    }
}

bool RunOutputs::closeEach(const std::function<bool(const FrameOutput&)>& which, const OutputEnd& end,
                           std::FILE* report, const Say& say, std::vector<std::string>* partial)
{
    bool ok = true;
    for (std::unique_ptr<FrameOutput>& output : outputs_) {
        if (!output || !which(*output)) {
            continue;
        }
        const OutputClosed closed = output->close(end);
        output.reset();
        if (closed.kind == OutputClosed::Kind::Whole) {
            std::fprintf(report, "wrote %s%s\n", closed.name.c_str(), closed.counted.c_str());
            partial->push_back(closed.name);
        } else if (closed.kind == OutputClosed::Kind::Failed) {
            say(closed.error);
            ok = false;
        }
    }
    return ok;
}

void RunOutputs::closeSessionOutputs(std::FILE* report, const Say& say)
{
    std::vector<std::string> written;
    const OutputEnd end{[] { return Image(); }, frames_};
    if (!closeEach([](const FrameOutput& output) { return output.showsSession(); }, end, report, say, &written)) {
        failed_ = true;
    }
    std::fflush(report);
}

bool RunOutputs::close(const Picture& screenshot, bool cutShort, std::FILE* report, const Say& say)
{
    std::vector<std::string> partial;  // written whole, but only as far as the run went
    const OutputEnd end{screenshot, frames_};
    const bool ok = closeEach([](const FrameOutput&) { return true; }, end, report, say, &partial) && !failed_;
    if (cutShort && !partial.empty()) {
        say("the run stopped after " + countedNoun(frames_, "frame") + ": " + listedText(partial) +
            (partial.size() == 1 ? " holds" : " hold") + " only those");
    }
    std::fflush(report);
    return ok;
}
