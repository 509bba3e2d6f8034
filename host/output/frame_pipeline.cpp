/*
 * Frames wait in one deque shared by all workers and are numbered by counting: first_ is the
 * front's number, pushed_ the number the next push gets, next_[i] how far output i has come, all
 * kept under mutex_. push() appends and wakes the workers. Each worker reads its frame in place
 * with the lock dropped, then advances its own counter, and release() pops the front up to the
 * slowest output still taking frames. That popping makes room for a waiting push() and lets
 * drain() return.
 */
#include "host/output/frame_pipeline.h"

#include <algorithm>
#include <utility>

// A depth of 0 becomes 1: push() waits for fewer than depth_ frames and could otherwise never go
// on.
FramePipeline::FramePipeline(std::vector<FrameOutput*> outputs, std::size_t depth)
    : outputs_(std::move(outputs)),
      depth_(std::max<std::size_t>(depth, 1)),
      next_(outputs_.size(), 0),
      taking_(outputs_.size(), 1)
{
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
        workers_.emplace_back([this, i] { work(i); });
    }
}

FramePipeline::~FramePipeline()
{
    {
        // Set under the lock, so that a worker between testing its condition and going to sleep
        // cannot miss the wake-up.
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    work_.notify_all();
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

bool FramePipeline::hasWork(std::size_t output) const { return taking_[output] != 0 && next_[output] < pushed_; }

void FramePipeline::work(std::size_t output)
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        work_.wait(lock, [&] { return ending_ || hasWork(output); });
        if (!hasWork(output)) {
            return;  // ending, with nothing left to handle
        }
        // Frames further back in the queue stay where they are while it is
        // unlocked: only those every output has handled are let go of.
        const PipelineFrame& frame = frames_[static_cast<std::size_t>(next_[output] - first_)];
        // The reference stays good without the lock: push_back on a deque moves no element, and
        // release() keeps this frame until next_[output] has passed it.
        lock.unlock();
        const OutputFrame handed{frame.record, frame.fromSession, frame.pictured};
        std::string error;
        const bool ok = outputs_[output]->addFrame(handed, frame.wants[output] != 0 ? &frame.picture : nullptr, &error);
        lock.lock();
        ++next_[output];
        if (!ok) {
            taking_[output] = 0;
            failures_.push_back({output, error});
        }
        release();
        done_.notify_all();
    }
}

void FramePipeline::release()
{
    // Starting from pushed_ empties the queue when no output takes frames. With pushed_ 5 and
    // next_ at 3 and 4, the frames below 3 go.
    long long handled = pushed_;
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
        if (taking_[i] != 0) {
            handled = std::min(handled, next_[i]);
        }
    }
    while (first_ < handled) {
        if (spares_.size() < depth_ && !frames_.front().picture.rgba.empty()) {
            spares_.push_back(std::move(frames_.front().picture));
        }
        frames_.pop_front();
        ++first_;
    }
}

void FramePipeline::push(PipelineFrame frame)
{
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return frames_.size() < depth_; });
    frames_.push_back(std::move(frame));
    ++pushed_;
    release();  // at once when no output takes frames any more
    lock.unlock();
    work_.notify_all();
}

bool FramePipeline::drained() const { return first_ == pushed_; }

void FramePipeline::drain()
{
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return drained(); });
}

std::vector<FramePipeline::Failure> FramePipeline::takeFailures()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Failure> failures;
    failures.swap(failures_);
    return failures;
}

void FramePipeline::retire(std::size_t output)
{
    std::lock_guard<std::mutex> lock(mutex_);
    taking_[output] = 0;
    release();
}

Image FramePipeline::spare()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (spares_.empty()) {
        return Image();
    }
    Image picture = std::move(spares_.back());
    spares_.pop_back();
    return picture;
}
