#include "host/output/run_outputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "host/file/path_from_start.h"
#include "host/file/retried_calls.h"
#include "host/output/png_file.h"
#include "host/text/counted_noun.h"
#include "host/text/listed_text.h"

namespace {

// The biggest contact sheet the host makes: 64 million pixels, 256 MiB.
constexpr long long kMaxSheetPixels = 64LL << 20;
// A sheet's cells are the frames at half size.
constexpr int kSheetShrink = 2;

std::string frameCount(long long n) { return " (" + countedNoun(n, "frame") + ")"; }

// After the message of an output whose file is kept as the failure left it.
const char kLeftIncomplete[] = " (left incomplete)";

}  // namespace

RunOutputs::RunOutputs(OutputRequest request, std::string start)
    : request_(std::move(request)), start_(std::move(start)), gifSchedule_(1, 1)
{}

RunOutputs::~RunOutputs() = default;

std::string RunOutputs::fromStart(const std::string& path) const { return pathFromStart(start_, path); }

std::vector<OutputPath> RunOutputs::paths() const
{
    std::vector<OutputPath> paths;
    const auto add = [&](const char* option, const std::string& path, bool folder) {
        if (!path.empty()) {
            paths.push_back({option, path, fromStart(path), folder});
        }
    };
    add("--gif", request_.gif, false);
    add("--video", request_.video, false);
    add("--sheet", request_.sheet, false);
    add("--screenshot", request_.screenshot, false);
    add("--trace", request_.trace == "-" ? std::string() : request_.trace, false);  // "-": stdout
    add("--frames-dir", request_.framesDir, true);
    add("--record", request_.record, false);
    return paths;
}

std::string RunOutputs::firstAsked() const
{
    const std::vector<OutputPath> files = paths();
    return !files.empty() ? files.front().option : request_.trace == "-" ? "--trace" : "";
}

bool RunOutputs::check(const std::vector<KeptFile>& kept, long long sessionFrames, int width, int height,
                       std::string* error) const
{
    if (!request_.sheet.empty() && sessionFrames == 0) {
        *error = "--sheet needs a session (--session or --demo)";
        return false;
    }
    if (!request_.video.empty() && !VideoWriter::checkPath("--video", request_.video, error)) {
        return false;
    }
    if (ranged() && sessionFrames == 0) {
        *error = "--frames needs a session (--session or --demo): it numbers the session's frames";
        return false;
    }
    if (ranged() && request_.lastFrame >= sessionFrames) {
        const std::string asked = request_.firstFrame == request_.lastFrame
                                      ? "frame " + std::to_string(request_.lastFrame)
                                      : "frames " + std::to_string(request_.firstFrame) + "-" +
                                            std::to_string(request_.lastFrame);
        *error = "--frames asks for " + asked + ", but the session draws " + countedNoun(sessionFrames, "frame") +
                 ", 0-" + std::to_string(sessionFrames - 1);
        return false;
    }
    if (!checkOutputPaths(paths(), kept, error)) {
        return false;
    }
    if (!request_.framesDir.empty() && !request_.overwriteFrames) {
        const std::vector<std::string> frames = frameFilesIn(fromStart(request_.framesDir));
        if (!frames.empty()) {
            *error = "--frames-dir " + request_.framesDir + " holds frame files already (" + frames.front() +
                     ", ...): remove them, pick another folder, or give --overwrite-frames";
            return false;
        }
    }
    if (!request_.sheet.empty()) {
        const long long cells = std::min<long long>(request_.sheetCount, sheetFrames(sessionFrames));
        const ContactSheet::Size size = ContactSheet::sizeFor(sheetFrames(sessionFrames), request_.sheetCount,
                                                              request_.sheetColumns, width, height, kSheetShrink);
        const long long pixels = size.width * size.height;
        if (pixels > kMaxSheetPixels) {
            *error = "--sheet: " + countedNoun(cells, "frame") + " of " + std::to_string(width / kSheetShrink) + "x" +
                     std::to_string(height / kSheetShrink) + " make a sheet of " + std::to_string(pixels / 1000000) +
                     " million pixels; at most " + std::to_string(kMaxSheetPixels / 1000000) +
                     " million: fewer frames (--sheet-count) or a smaller --size";
            return false;
        }
    }
    return true;
}

long long RunOutputs::sheetFrames(long long sessionFrames) const
{
    return ranged() ? request_.lastFrame - request_.firstFrame + 1 : sessionFrames;
}

bool RunOutputs::inRange(const FrameRecord& record, bool fromSession) const
{
    return !ranged() || (fromSession && record.index >= request_.firstFrame && record.index <= request_.lastFrame);
}

bool RunOutputs::checkNotHeldOpen(std::string* error) const { return checkNoOutputHeldOpen(paths(), error); }

bool RunOutputs::open(int width, int height, long long sessionFrames, bool headless, const ControlPanel& panel,
                      const AnimationClock& clock, const Camera& camera, const Session* session,
                      const CameraMove* cameraMove, std::string* error)
{
    if (!openEach(width, height, sessionFrames, panel, clock, camera, session, cameraMove, error)) {
        // Nothing is drawn: the files made before the one that failed hold
        // no frame, and are not left behind as if they were outputs.
        std::vector<std::string> removed;
        const auto remove = [&](const std::string& option, const std::string& note) {
            if (note == " (removed)") {
                removed.push_back(option);
            }
        };
        if (gif_) {
            remove(request_.gif, gif_->removeIncomplete());
        }
        if (video_) {
            remove(request_.video, video_->removeIncomplete());
        }
        if (trace_) {
            remove(request_.trace, trace_->removeIncomplete());
        }
        if (recorder_) {
            remove(request_.record, recorder_->removeIncomplete());
        }
        gif_.reset();
        video_.reset();
        trace_.reset();
        recorder_.reset();
        if (!removed.empty()) {
            *error += "; nothing was drawn: removed " + listedText(removed);
        }
        return false;
    }
    if (headless && sessionFrames > 0 && request_.progress && ProgressBar::stderrIsTerminal()) {
        progress_ = std::make_unique<ProgressBar>(sessionFrames);
    }
    return true;
}

bool RunOutputs::openEach(int width, int height, long long sessionFrames, const ControlPanel& panel,
                          const AnimationClock& clock, const Camera& camera, const Session* session,
                          const CameraMove* cameraMove, std::string* error)
{
    gifSchedule_ = GifSchedule(clock.step(), request_.gifEvery, request_.firstFrame);
    stepSeconds_ = clock.step();
    if (!request_.gif.empty()) {
        gif_ = GifWriter::open(fromStart(request_.gif), width, height, error);
        if (!gif_) {
            return false;
        }
    }
    if (!request_.video.empty()) {
        const double rate = request_.videoFps > 0 ? request_.videoFps : 1 / clock.step();
        video_ = VideoWriter::open(fromStart(request_.video), width, height, rate, error);
        if (!video_) {
            return false;
        }
    }
    if (!request_.sheet.empty()) {
        sheet_ = std::make_unique<ContactSheet>(sheetFrames(sessionFrames), request_.sheetCount, request_.sheetColumns,
                                                width, height, kSheetShrink, request_.firstFrame);
    }
    if (!request_.framesDir.empty()) {
        framesDir_ = fromStart(request_.framesDir);
        int problem = 0;
        if (!mkdirRetried(framesDir_.c_str(), 0777, &problem) && problem != EEXIST) {
            *error = "--frames-dir " + request_.framesDir + ": " + std::strerror(problem);
            return false;
        }
        for (const std::string& name :
             request_.overwriteFrames ? frameFilesIn(framesDir_) : std::vector<std::string>()) {
            if (!unlinkRetried((framesDir_ + "/" + name).c_str(), &problem)) {
                *error = "--frames-dir " + request_.framesDir + ": cannot remove " + name + ": " +
                         std::strerror(problem);
                return false;
            }
        }
    }
    if (!request_.trace.empty()) {
        trace_ = TraceWriter::open(request_.trace == "-" ? request_.trace : fromStart(request_.trace), error,
                                   request_.standardOutput);
        if (!trace_) {
            return false;
        }
    }
    if (!request_.record.empty()) {
        recorder_ = SessionRecorder::open(fromStart(request_.record), panel, clock, camera, session, cameraMove, error);
        if (!recorder_) {
            return false;
        }
    }
    return true;
}

void RunOutputs::beforeFrame()
{
    if (recorder_) {
        recorder_->beforeFrame();
    }
}

bool RunOutputs::addFrame(const FrameRecord& record, bool fromSession, const Picture& picture, std::string* error)
{
    // An output that fails is closed there and then, left as it is and named;
    // the frame still goes to every other one.
    std::vector<std::string> failures;
    std::string failure;
    const auto failed = [&](const std::string& note) {
        failures.push_back(failure + note);
        failure.clear();
    };
    if (recorder_ && !recorder_->afterFrame(record, &failure)) {
        failed(kLeftIncomplete);
        recorder_.reset();
        recordFailed_ = true;
    }
    const bool pictured = inRange(record, fromSession);
    const bool toGif = gif_ && pictured && gifSchedule_.keeps(record.index);
    const bool toVideo = video_ && pictured;
    const bool toSheet = sheet_ && fromSession && sheet_->wants(record.index);
    const bool toFrames = !framesDir_.empty() && !framesFailed_ && pictured;
    const bool toScreenshot = !request_.screenshot.empty() && ranged() && pictured &&
                              record.index == request_.lastFrame;
    if (toGif || toVideo || toSheet || toFrames || toScreenshot) {
        const Image shot = picture();
        if (toScreenshot) {
            rangeScreenshot_ = shot;
        }
        if (toGif && !gif_->addFrame(shot, gifSchedule_.take(), &failure)) {
            failed(kLeftIncomplete);
            gif_.reset();
            gifFailed_ = true;
        }
        // A video cut off is unplayable (its index comes last): removed.
        if (toVideo && !video_->addFrame(shot, stepSeconds_, &failure)) {
            failed(video_->removeIncomplete());
            video_.reset();
            videoFailed_ = true;
        }
        if (toSheet) {
            sheet_->add(record.index, shot, record.time);
        }
        if (toFrames) {
            char name[32];
            std::snprintf(name, sizeof name, "/frame-%05d.png", record.index);
            if (!writePng(framesDir_ + name, shot, &failure)) {
                failed("");  // the picture says what became of its file
                framesFailed_ = true;
            } else {
                ++framesDirFiles_;
            }
        }
    }
    if (trace_ && !trace_->write(record, &failure)) {
        failed(kLeftIncomplete);
        trace_.reset();
        traceFailed_ = true;
    }
    ++frames_;
    if (progress_) {
        progress_->update(frames_);
    }
    if (!failures.empty()) {
        *error = failures.front();
        for (std::size_t i = 1; i < failures.size(); ++i) {
            *error += "; " + failures[i];
        }
        return false;
    }
    return true;
}

void RunOutputs::endFrames()
{
    if (progress_) {
        progress_->finish();
    }
}

namespace {

// Says each output as close() finishes it: "wrote ..." when whole (and
// gathered into `partial`), its error when not.
struct Finisher {
    Finisher(std::FILE* to, const RunOutputs::Say& saying, std::vector<std::string>* written)
        : report(to), say(saying), partial(written)
    {}

    std::FILE* report;
    const RunOutputs::Say& say;
    std::vector<std::string>* partial;
    bool ok = true;
    std::string error;

    void operator()(bool done, const std::string& output, const std::string& counted)
    {
        if (done) {
            std::fprintf(report, "wrote %s%s\n", output.c_str(), counted.c_str());
            partial->push_back(output);
        } else {
            say(error);
            ok = false;
        }
        error.clear();
    }
    // A stream closed with an error keeps what it had written.
    bool kept(bool closed)
    {
        if (!closed) {
            error += kLeftIncomplete;
        }
        return closed;
    }
};

}  // namespace

void RunOutputs::closeSessionOutputs(std::FILE* report, const Say& say)
{
    std::vector<std::string> written;
    if (!closeSessionPart(report, say, &written)) {
        sessionPartFailed_ = true;
    }
    std::fflush(report);
}

bool RunOutputs::closeSessionPart(std::FILE* report, const Say& say, std::vector<std::string>* partial)
{
    Finisher finished(report, say, partial);
    const std::string frames = frameCount(frames_);
    if (gif_) {
        const int gifFrames = gif_->framesWritten();
        finished(finished.kept(gif_->close(&finished.error)), request_.gif, frameCount(gifFrames));
        gif_.reset();
    }
    if (video_) {
        const bool closed = video_->close(&finished.error);
        if (!closed) {
            finished.error += video_->removeIncomplete();
        }
        finished(closed, request_.video, frameCount(video_->framesWritten()));
        video_.reset();
    }
    if (sheet_) {
        finished(writePng(fromStart(request_.sheet), sheet_->sheet(), &finished.error), request_.sheet,
                 frameCount(static_cast<long long>(sheet_->frames().size())));
        sheet_.reset();
    }
    if (!framesDir_.empty() && !framesFailed_) {
        finished(true, request_.framesDir + "/frame-*.png", frameCount(framesDirFiles_));
    }
    framesDir_.clear();
    if (trace_) {
        finished(finished.kept(trace_->close(&finished.error)),
                 request_.trace == "-" ? std::string("the trace to stdout") : request_.trace, frames);
        trace_.reset();
    }
    return finished.ok;
}

bool RunOutputs::close(const Picture& screenshot, bool cutShort, std::FILE* report, const Say& say)
{
    bool ok = !gifFailed_ && !videoFailed_ && !framesFailed_ && !traceFailed_ && !recordFailed_ && !sessionPartFailed_;
    std::vector<std::string> partial;  // written whole, but only as far as the run went
    ok = closeSessionPart(report, say, &partial) && ok;
    Finisher finished(report, say, &partial);
    std::string& error = finished.error;
    const auto kept = [&](bool closed) { return finished.kept(closed); };
    const std::string frames = frameCount(frames_);
    if (recorder_) {
        finished(kept(recorder_->close(&error)), request_.record, frames);
    }
    if (!request_.screenshot.empty()) {
        const Image shot = ranged() ? rangeScreenshot_ : screenshot();
        error = ranged() ? "frame " + std::to_string(request_.lastFrame) + " was not drawn; no screenshot written"
                         : "no frame was drawn; no screenshot written";
        finished(shot.width != 0 && writePng(fromStart(request_.screenshot), shot, &error), request_.screenshot, "");
    }
    ok = ok && finished.ok;
    if (cutShort && !partial.empty()) {
        say("the run stopped after " + countedNoun(frames_, "frame") + ": " + listedText(partial) +
            (partial.size() == 1 ? " holds" : " hold") + " only those");
    }
    std::fflush(report);
    return ok;
}
