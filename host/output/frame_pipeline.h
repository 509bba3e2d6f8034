#pragma once
// A run's frames handed to its outputs on threads of their own, so that the
// drawing thread draws the next frame while the outputs convert and encode
// this one. Each output has one worker, which takes the frames in the order
// they were drawn; at most `depth` frames wait, and the drawing thread waits
// for room beyond that, which bounds the memory their pictures hold.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/frame/frame_record.h"
#include "host/frame/image.h"
#include "host/output/frame_output.h"

// A frame as it waits for the outputs.
struct PipelineFrame {
    FrameRecord record;
    bool fromSession = false;
    bool pictured = false;
    Image picture;            // empty when no output wanted it
    std::vector<char> wants;  // per output: whether it is handed the picture
};

class FramePipeline {
public:
    struct Failure {
        std::size_t output;  // its place in the list given
        std::string error;
    };

    // The outputs stay the caller's; each is used by its worker alone from
    // push() until drain() returns or it has failed.
    FramePipeline(std::vector<FrameOutput*> outputs, std::size_t depth);
    // Every frame pushed handled, then the workers ended.
    ~FramePipeline();
    FramePipeline(const FramePipeline&) = delete;
    FramePipeline& operator=(const FramePipeline&) = delete;

    // Hands `frame` to every output still taking frames.
    void push(PipelineFrame frame);
    // Returns once every output still taking frames has handled every frame
    // pushed.
    void drain();
    // The outputs that failed since the last call, in the order they did;
    // each takes no more frames.
    std::vector<Failure> takeFailures();
    // After drain(): `output` takes no more frames (it was closed).
    void retire(std::size_t output);
    // A picture whose frame every output is done with, for its storage to be
    // read into again; or an empty one.
    Image spare();

private:
    void work(std::size_t output);
    // Whether `output` has a frame to handle; under the lock.
    bool hasWork(std::size_t output) const;
    // Lets go of the frames every output still taking them has handled;
    // under the lock.
    void release();
    bool drained() const;

    std::vector<FrameOutput*> outputs_;
    const std::size_t depth_;
    std::mutex mutex_;
    std::condition_variable work_;  // a frame pushed, or the end
    std::condition_variable done_;  // a frame handled
    std::deque<PipelineFrame> frames_;
    long long first_ = 0;            // the number of frames_.front()
    long long pushed_ = 0;           // frames pushed so far
    std::vector<long long> next_;    // per output: the number of the frame it handles next
    std::vector<char> taking_;       // per output: still taking frames
    std::vector<Failure> failures_;  // not yet taken
    std::vector<Image> spares_;      // pictures let go of, for their storage
    bool ending_ = false;
    std::vector<std::thread> workers_;
};
