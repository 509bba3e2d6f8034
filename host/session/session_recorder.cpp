#include "host/session/session_recorder.h"

#include <cerrno>
#include <cstring>

#include "host/text/number_text.h"
#include "host/text/quoted_text.h"

namespace {

// A file name as a `file` line reads it back: bare when it is one plain
// word, else quoted (a blank would split it, a # end the line).
std::string fileName(const std::string& name)
{
    const bool bare = name.find_first_of(" \t\r#\"\\") == std::string::npos;
    return bare ? name : quotedText(name);
}

bool sameView(const Camera& a, const Camera& b)
{
    return a.yawDegrees == b.yawDegrees && a.pitchDegrees == b.pitchDegrees && a.distance == b.distance &&
           a.target == b.target;
}

}  // namespace

SessionRecorder::SessionRecorder(const ControlPanel& panel, const AnimationClock& clock, const Camera& camera)
    : panel_(panel), clock_(clock), camera_(camera), seen_(panel.controls()), seenCamera_(camera),
      seenTime_(clock.time())
{
}

std::unique_ptr<SessionRecorder> SessionRecorder::open(const std::string& path, const ControlPanel& panel,
                                                       const AnimationClock& clock, const Camera& camera,
                                                       const Session* session, std::string* error)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<SessionRecorder> recorder(new SessionRecorder(panel, clock, camera));
    recorder->path_ = path;
    recorder->file_ = file;
    recorder->line("# Recorded by modeler-host --record; replay it with --session FILE");
    recorder->line("# (the same plug-in and --step).");
    if (session != nullptr) {
        for (const SessionFile& f : session->files) {
            if (f.text.empty()) {
                recorder->line("file " + fileName(f.name));
            }
            std::size_t start = 0;
            while (start < f.text.size()) {
                const std::size_t end = f.text.find('\n', start);
                recorder->line("file " + fileName(f.name) + " " + quotedText(f.text.substr(start, end - start)));
                start = end + 1;
            }
        }
    }
    return recorder;
}

SessionRecorder::~SessionRecorder()
{
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void SessionRecorder::line(const std::string& text) { lines_.push_back(text); }

std::string SessionRecorder::frameRunLine() const
{
    return std::string(runPlaying_ ? "play " : "edit ") + std::to_string(runFrames_);
}

void SessionRecorder::endFrameRun()
{
    if (runFrames_ > 0) {
        line(frameRunLine());
        runFrames_ = 0;
    }
}

std::string SessionRecorder::controlName(const Control& control) const
{
    bool plain = !control.label.empty() && panel_.findByLabel(control.label) != nullptr &&
                 panel_.findByLabel(control.label)->id == control.id;
    for (char c : control.label) {
        // A line end would split the line; other control characters are
        // better not hidden in a file meant to be read.
        plain = plain && static_cast<unsigned char>(c) >= 0x20;
    }
    return plain ? quotedText(control.label) : std::to_string(control.id);
}

void SessionRecorder::beforeFrame()
{
    std::vector<std::string> changes;
    if (!cameraWritten_ || !sameView(camera_, seenCamera_)) {
        cameraWritten_ = true;
        seenCamera_ = camera_;
        changes.push_back("camera " + numberText(camera_.yawDegrees) + " " + numberText(camera_.pitchDegrees) + " " +
                          numberText(camera_.distance) + " " + numberText(camera_.target[0]) + " " +
                          numberText(camera_.target[1]) + " " + numberText(camera_.target[2]));
    }
    if (clock_.time() != seenTime_) {
        changes.push_back("rewind");
    }
    const std::vector<Control>& now = panel_.controls();
    for (std::size_t i = 0; i < now.size() && i < seen_.size(); ++i) {
        const Control& c = now[i];
        if (c.kind == ControlKind::Slider && c.value != seen_[i].value) {
            changes.push_back("set " + controlName(c) + " " + numberText(c.value));
        } else if (c.kind == ControlKind::Button && c.pressed != seen_[i].pressed) {
            changes.push_back((c.pressed ? "press " : "release ") + controlName(c));
        }
    }
    if (!changes.empty() || seen_.size() != now.size()) {
        seen_ = now;
    }
    if (!changes.empty()) {
        endFrameRun();
        lines_.insert(lines_.end(), changes.begin(), changes.end());
    }
}

void SessionRecorder::afterFrame(const FrameRecord& record)
{
    // A frame whose clock moved replays as played, a stopped one as edited.
    if (runFrames_ > 0 && record.playing != runPlaying_) {
        endFrameRun();
    }
    runPlaying_ = record.playing;
    ++runFrames_;
    seenTime_ = clock_.time();
}

std::string SessionRecorder::text() const
{
    std::string text;
    for (const std::string& l : lines_) {
        text += l + "\n";
    }
    if (runFrames_ > 0) {
        text += frameRunLine() + "\n";
    }
    return text;
}

bool SessionRecorder::close(std::string* error)
{
    const std::string all = text();
    const bool written = std::fwrite(all.data(), 1, all.size(), file_) == all.size();
    const bool flushed = std::fflush(file_) == 0;
    const int problem = errno;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!written || !flushed || !closed) {
        *error = "cannot write " + path_ + ": " + std::strerror(problem);
        return false;
    }
    return true;
}
