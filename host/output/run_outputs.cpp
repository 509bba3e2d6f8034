/*
 * Takes a run's outputs from settings to finished files: check and open first, then beforeFrame
 * and addFrame around each drawn frame, then the closing calls. Outputs that are written as drawn
 * get a frame directly inside addFrame. The others, indexed by aside_, get it later: it waits in
 * queued_ while its picture is read back, then goes to the pipeline. Once open has succeeded, a
 * dropped or closed output leaves a null in outputs_ instead of being erased, because aside_
 * refers to it by position.
 */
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
        // An output that answers false is left out of the path checks, so positions in this list
        // need not match those in outputs_.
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
    // Zero frames stands for a run without a session, where a range has nothing to number.
    if (sessionFrames == 0) {
        *error = "--frames needs a session (--session or --demo): it numbers the session's frames";
        return false;
    }
    // Frames count from 0: a session of 100 ends at frame 99, so a range ending at 100 is refused.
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
    // The order matters, as each step runs only if those before it passed: what was asked, then
    // the range, then the paths, and checkPlace only for paths already accepted.
    return std::all_of(outputs_.begin(), outputs_.end(), asked) && checkRange(sessionFrames, error) &&
           checkOutputPaths(paths(), kept, error) && std::all_of(outputs_.begin(), outputs_.end(), placed);
}

bool RunOutputs::inRange(long long index, bool fromSession) const
{
    // Without a range every frame is kept, those past the session too. With one, both ends are
    // included (5-9 keeps five frames) and frames outside the session are dropped.
    return !settings_.ranged() || (fromSession && index >= settings_.firstFrame && index <= settings_.lastFrame);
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
        // Goes one past the failed output, which may have made its file before failing. Those
        // after it were not opened, as find_if stops at the first failure.
        for (auto output = outputs_.begin(); output != failed + 1; ++output) {
            // The match is on the exact text, so an adapter must return " (removed)" for its file
            // to be listed as removed.
            if ((*output)->removeIncomplete() == " (removed)") {
                removed.push_back((*output)->askedName());
            }
        }
        // With no outputs left, a later close has nothing to report as written.
        outputs_.clear();
        if (!removed.empty()) {
            *error += "; nothing was drawn: removed " + listedText(removed);
        }
        return false;
    }
    // Started only when every output is open, since the pipeline is given plain pointers to them.
    startPipeline();
    if (headless && sessionFrames > 0 && settings_.progress && ProgressBar::stderrIsTerminal()) {
        progress_ = std::make_unique<ProgressBar>(sessionFrames);
    }
    return true;
}

namespace {

// Frames drawn whose pictures are read back while the next ones are drawn.
constexpr std::size_t kPicturesInFlight = 2;
// Frames waiting for the outputs' workers, pictures and all.
constexpr std::size_t kFramesWaiting = 3;

// "a; b; c": every output's failure, in one line.
std::string joined(const std::vector<std::string>& failures)
{
    std::string line;
    for (const std::string& failure : failures) {
        line += (line.empty() ? "" : "; ") + failure;
    }
    return line;
}

}  // namespace

void RunOutputs::startPipeline()
{
    std::vector<FrameOutput*> aside;
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
        if (!outputs_[i]->writtenAsDrawn()) {
            // The two lists grow together, so a position in aside_ is also the output's number in
            // the pipeline and in a frame's wants. If only the middle one of three is written as
            // drawn, aside_ is {0, 2} and the pipeline's output 1 is outputs_[2].
            aside_.push_back(i);
            aside.push_back(outputs_[i].get());
        }
    }
    if (!aside.empty()) {
        // Stays null when no output is set aside; the methods that queue, flush or collect
        // failures test for that.
        pipeline_ = std::make_unique<FramePipeline>(std::move(aside), kFramesWaiting);
    }
}

bool RunOutputs::beforeFrame(long long index, bool fromSession)
{
    for (const std::unique_ptr<FrameOutput>& output : outputs_) {
        if (output && output->writtenAsDrawn()) {
            output->beforeFrame();
        }
    }
    // Kept for the addFrame that follows, which takes the frame's range and session flags from
    // here. Each frame therefore needs this call first.
    ahead_ = FrameAhead{index, fromSession, inRange(index, fromSession)};
    aheadHanded_.assign(aside_.size(), 0);
    bool drawn = false;
    for (std::size_t i = 0; i < aside_.size(); ++i) {
        const std::unique_ptr<FrameOutput>& output = outputs_[aside_[i]];
        const PictureWanted wanted = output ? output->wantsPicture(ahead_) : PictureWanted::No;
        // Only Handed has the picture read back for the output. Any answer but No still makes the
        // return value true.
        aheadHanded_[i] = wanted == PictureWanted::Handed ? 1 : 0;
        drawn = drawn || wanted != PictureWanted::No;
    }
    return drawn;
}

void RunOutputs::drop(std::unique_ptr<FrameOutput>& output)
{
    // The emptied slot stays in place so the indices in aside_ hold, and failed_ makes close
    // return false even if all the other outputs end well.
    output.reset();
    failed_ = true;
}

void RunOutputs::handAsDrawn(const OutputFrame& frame, std::vector<std::string>* failures)
{
    for (std::unique_ptr<FrameOutput>& output : outputs_) {
        std::string failure;
        // The picture passed is null: outputs written as drawn work from the record and flags
        // alone.
        if (output && output->writtenAsDrawn() && !output->addFrame(frame, nullptr, &failure)) {
            failures->push_back(failure);
            drop(output);
        }
    }
}

void RunOutputs::queueAside(const OutputFrame& frame, PictureSource& pictures)
{
    if (!pipeline_) {
        return;
    }
    PipelineFrame queued;
    queued.record = frame.record;
    queued.fromSession = frame.fromSession;
    queued.pictured = frame.pictured;
    // The answers given before the frame was drawn, as they were.
    queued.wants = aheadHanded_;
    if (std::any_of(queued.wants.begin(), queued.wants.end(), [](char wants) { return wants != 0; })) {
        // Asked for now but collected in handOldest, so the read-back can go on while later frames
        // are drawn. A frame no output wants a picture of skips both.
        pictures.request();
    }
    // Remembered for flush, which is given no source of its own; the source must therefore outlive
    // the queued frames.
    pictures_ = &pictures;
    queued_.push_back(std::move(queued));
    // With two allowed in flight, queueing frame 2 hands over frame 0 and leaves 1 and 2 waiting.
    while (queued_.size() > kPicturesInFlight) {
        handOldest(pictures);
    }
}

void RunOutputs::handOldest(PictureSource& pictures)
{
    PipelineFrame frame = std::move(queued_.front());
    queued_.pop_front();
    // The same test on the same answers as in queueAside, so each request is met by one take,
    // oldest first.
    if (std::any_of(frame.wants.begin(), frame.wants.end(), [](char wants) { return wants != 0; })) {
        frame.picture = pipeline_->spare();
        pictures.take(&frame.picture);
    }
    // Frames without a picture are pushed too, so the outputs set aside still get their records,
    // in order.
    pipeline_->push(std::move(frame));
}

void RunOutputs::takeFailures(std::vector<std::string>* failures)
{
    if (!pipeline_) {
        return;
    }
    // A failure can surface some frames after the one that caused it; the addFrame or flush that
    // finds it reports it.
    for (const FramePipeline::Failure& failure : pipeline_->takeFailures()) {
        failures->push_back(failure.error);
        drop(outputs_[aside_[failure.output]]);
    }
}

void RunOutputs::flush()
{
    if (!pipeline_) {
        return;
    }
    // Hands over what is still waiting for its picture, whatever kPicturesInFlight allows.
    while (!queued_.empty()) {
        handOldest(*pictures_);
    }
    pipeline_->drain();
    // Must follow the drain, or a failure on one of the last frames would be missed. No caller
    // takes an error here, so the messages wait in unsaid_.
    takeFailures(&unsaid_);
}

bool RunOutputs::addFrame(const FrameRecord& record, PictureSource& pictures, std::string* error)
{
    const OutputFrame frame{record, ahead_.fromSession, ahead_.pictured};
    // An output that fails is dropped as soon as that is known, left as it
    // is and named; the frames still go to every other one.
    std::vector<std::string> failures;
    handAsDrawn(frame, &failures);
    queueAside(frame, pictures);
    takeFailures(&failures);
    // Counts the frame even if an output failed on it, since the others still received it.
    ++frames_;
    if (progress_) {
        progress_->update(frames_);
    }
    if (failures.empty()) {
        return true;
    }
    *error = joined(failures);
    return false;
}

bool RunOutputs::endFrames(std::string* error)
{
    flush();
    if (progress_) {
        progress_->finish();
    }
    // Without an `error` to fill, the messages stay in unsaid_ for the closing calls to say; with
    // one, they are cleared so they are not told twice.
    if (unsaid_.empty() || error == nullptr) {
        return unsaid_.empty();
    }
    *error = joined(unsaid_);
    unsaid_.clear();
    return false;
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
        // The empty slot makes a later pass skip this output, so close deals only with what
        // closeSessionOutputs left.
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

void RunOutputs::sayUnsaid(const Say& say)
{
    for (const std::string& failure : unsaid_) {
        say(failure);
    }
    // Cleared because both closing calls come through here, and each message should be said once.
    unsaid_.clear();
}

void RunOutputs::closeSessionOutputs(std::FILE* report, const Say& say)
{
    flush();
    sayUnsaid(say);
    for (std::size_t i = 0; i < aside_.size(); ++i) {
        if (outputs_[aside_[i]] && outputs_[aside_[i]]->showsSession()) {
            // Takes the position in aside_, not in outputs_, and comes before closeEach destroys
            // the output the pipeline points to.
            pipeline_->retire(i);
        }
    }
    std::vector<std::string> written;
    // These outputs are given an empty picture at their end; the real screenshot is passed only by
    // close.
    const OutputEnd end{[] { return Image(); }, frames_};
    if (!closeEach([](const FrameOutput& output) { return output.showsSession(); }, end, report, say, &written)) {
        failed_ = true;
    }
    std::fflush(report);
}

bool RunOutputs::close(const Picture& screenshot, bool cutShort, std::FILE* report, const Say& say)
{
    flush();
    sayUnsaid(say);
    // Has to come before closeEach, which destroys the outputs the pipeline still points to.
    pipeline_.reset();                 // every frame handled: the workers end
    std::vector<std::string> partial;  // written whole, but only as far as the run went
    const OutputEnd end{screenshot, frames_};
    // closeEach stands first so that it runs even when failed_ is already set; the other way
    // round, an earlier failure would leave the remaining outputs unclosed.
    const bool ok = closeEach([](const FrameOutput&) { return true; }, end, report, say, &partial) && !failed_;
    if (cutShort && !partial.empty()) {
        // For one output a.gif after 12 frames this reads "the run stopped after 12 frames: a.gif
        // holds only those". Outputs that closeSessionOutputs finished earlier are not among the
        // names.
        say("the run stopped after " + countedNoun(frames_, "frame") + ": " + listedText(partial) +
            (partial.size() == 1 ? " holds" : " hold") + " only those");
    }
    std::fflush(report);
    return ok;
}
