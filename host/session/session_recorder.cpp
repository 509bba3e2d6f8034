#include "host/session/session_recorder.h"

#include <utility>

#include "host/session/session_commands.h"

namespace {

bool sameView(const Camera& a, const Camera& b)
{
    return a.yawDegrees == b.yawDegrees && a.pitchDegrees == b.pitchDegrees && a.distance == b.distance &&
           a.target == b.target;
}

SessionCommand command(CommandKind kind)
{
    SessionCommand made;
    made.kind = kind;
    return made;
}

SessionCommand counted(CommandKind kind, long long frames)
{
    SessionCommand made = command(kind);
    made.frames = frames;
    return made;
}

// A camera line: to `view` at once, or over `frames` frames, eased or not.
std::string cameraLine(const Camera& view, long long frames = 0, bool eased = false)
{
    SessionCommand made = counted(CommandKind::Camera, frames);
    made.camera.form = CameraChoice::Form::Whole;
    made.camera.view = view;
    made.eased = eased;
    return commandLine(made);
}

// A caption line: `text` from the next frame on, or off when it is empty.
std::string captionLine(const std::string& text)
{
    SessionCommand made = command(CommandKind::Caption);
    made.text = text;
    return commandLine(made);
}

}  // namespace

SessionRecorder::SessionRecorder(const ControlPanel& panel, const AnimationClock& clock, const Camera& camera,
                                 const CameraMove* move)
    : panel_(panel),
      clock_(clock),
      camera_(camera),
      move_(move),
      seen_(panel.controls()),
      seenCamera_(camera),
      seenTime_(clock.time())
{}

std::unique_ptr<SessionRecorder> SessionRecorder::open(const std::string& path, const ControlPanel& panel,
                                                       const AnimationClock& clock, const Camera& camera,
                                                       const Session* session, const CameraMove* move,
                                                       std::string* error)
{
    std::unique_ptr<OutputFile> file = OutputFile::create(path, error);
    if (!file) {
        return nullptr;
    }
    std::unique_ptr<SessionRecorder> recorder(new SessionRecorder(panel, clock, camera, move));
    recorder->file_ = std::move(file);
    recorder->line("# Recorded by modeler-host --record; replay it with --session FILE");
    recorder->line("# (the same plug-in and --step).");
    if (session != nullptr) {
        for (const SessionFile& f : session->files) {
            for (const std::string& fileLine : fileLines(f)) {
                recorder->line(fileLine);
            }
        }
    }
    if (!recorder->sync(error)) {
        *error += recorder->file_->removeIncomplete();
        return nullptr;
    }
    return recorder;
}

SessionRecorder::~SessionRecorder() = default;

void SessionRecorder::line(const std::string& text) { lines_ += text + "\n"; }

std::string SessionRecorder::runLine() const
{
    return runFrames_ > 0 ? commandLine(counted(runPlaying_ ? CommandKind::Play : CommandKind::Edit, runFrames_)) + "\n"
                          : "";
}

void SessionRecorder::endFrameRun()
{
    lines_ += runLine();
    runFrames_ = 0;
}

bool SessionRecorder::sync(std::string* error)
{
    const std::string fresh = lines_.substr(linesOnDisk_);
    if (file_->seekable()) {
        // The run line only ever grows (its count does), and the lines that
        // follow it start with its final form, so writing over it from where
        // it starts leaves nothing stale behind.
        if (!file_->writeAt(static_cast<off_t>(linesOnDisk_), fresh + runLine(), error)) {
            return false;
        }
    } else {
        // A pipe takes no rewrite: the run line waits for the run's end.
        file_->append(fresh);
        if (!file_->flush(error)) {
            return false;
        }
    }
    linesOnDisk_ = lines_.size();
    return true;
}

SessionCommand SessionRecorder::onControl(CommandKind kind, const Control& control) const
{
    bool plain = !control.label.empty() && panel_.findByLabel(control.label) != nullptr &&
                 panel_.findByLabel(control.label)->id == control.id;
    for (char c : control.label) {
        // A line end would split the line; other control characters are
        // better not hidden in a file meant to be read.
        plain = plain && static_cast<unsigned char>(c) >= 0x20;
    }
    SessionCommand made = command(kind);
    made.control.byId = !plain;
    made.control.id = control.id;
    made.control.label = control.label;
    return made;
}

void SessionRecorder::cameraChanges(std::vector<std::string>* changes)
{
    // The view this frame of the move shows, as its line replays it.
    const bool moveView = move_ != nullptr && move_->shown() > 0 && sameView(camera_, move_->viewAt(move_->shown()));
    if (moveView && move_->shown() == 1 && (!cameraWritten_ || sameView(move_->from(), seenCamera_))) {
        // A move begun for this frame from the view before it: one line.
        if (!cameraWritten_) {
            changes->push_back(cameraLine(move_->from()));
        }
        changes->push_back(cameraLine(move_->to(), move_->frames(), move_->eased()));
        moveWritten_ = true;
    } else if (moveWritten_ && moveView) {
        // The move's own next view: its line says so already.
    } else if (!cameraWritten_ || !sameView(camera_, seenCamera_)) {
        // Moved otherwise (by hand, or off the move's path): the view itself,
        // which also ends a move the recording holds.
        changes->push_back(cameraLine(camera_));
        moveWritten_ = false;
    }
    cameraWritten_ = true;
    seenCamera_ = camera_;
}

void SessionRecorder::beforeFrame()
{
    std::vector<std::string> changes;
    cameraChanges(&changes);
    if (clock_.time() != seenTime_) {
        changes.push_back(commandLine(command(CommandKind::Rewind)));
    }
    const std::vector<Control>& now = panel_.controls();
    for (std::size_t i = 0; i < now.size() && i < seen_.size(); ++i) {
        const Control& c = now[i];
        if (c.kind == ControlKind::Slider && c.value != seen_[i].value) {
            SessionCommand set = onControl(CommandKind::Set, c);
            set.value = c.value;
            changes.push_back(commandLine(set));
        } else if (c.kind == ControlKind::Button && c.pressed != seen_[i].pressed) {
            changes.push_back(commandLine(onControl(c.pressed ? CommandKind::Press : CommandKind::Release, c)));
        }
    }
    if (!changes.empty() || seen_.size() != now.size()) {
        seen_ = now;
    }
    if (!changes.empty()) {
        endFrameRun();
        for (const std::string& change : changes) {
            line(change);
        }
    }
}

bool SessionRecorder::afterFrame(const FrameRecord& record, std::string* error)
{
    seenTime_ = clock_.time();
    if (record.caption != seenCaption_) {
        // A caption shows from the next frame on, whatever else changed.
        endFrameRun();
        line(captionLine(record.caption));
        seenCaption_ = record.caption;
    }
    if (record.soughtTo >= 0) {
        // A seek replays as one: the frames it replayed were never shown.
        endFrameRun();
        line(commandLine(counted(CommandKind::Seek, record.soughtTo)));
        return sync(error);
    }
    // A frame whose clock moved replays as played, a stopped one as edited.
    if (runFrames_ > 0 && record.playing != runPlaying_) {
        endFrameRun();
    }
    runPlaying_ = record.playing;
    ++runFrames_;
    return sync(error);
}

std::string SessionRecorder::text() const { return lines_ + runLine(); }

bool SessionRecorder::close(std::string* error)
{
    if (!file_->seekable()) {
        endFrameRun();
    }
    return sync(error) && file_->close(error);
}
