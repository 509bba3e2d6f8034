// The frames handed to the outputs on their workers: each output takes every
// frame in the order drawn, with the picture exactly when it asked for it;
// one that fails takes no more and is named once, and the others go on; an
// output retired takes no more; the pictures' storage comes back.

#include "host/output/frame_pipeline.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// What an output was handed: each frame's index and its picture's first
// byte (-1 for none). It fails at frame `failAt`, when that is given.
class HandedOutput : public FrameOutput {
public:
    explicit HandedOutput(int failAt = -1) : failAt_(failAt) {}

    bool path(OutputPath*) const override { return false; }
    std::string option() const override { return "--handed"; }
    std::string askedName() const override { return "handed"; }
    bool open(const OutputOpening&, std::string*) override { return true; }
    bool addFrame(const OutputFrame& frame, const Image* picture, std::string* error) override
    {
        handed.push_back({frame.record.index, picture == nullptr ? -1 : picture->rgba[0]});
        if (frame.record.index == failAt_) {
            *error = "handed: failed at frame " + std::to_string(failAt_);
            return false;
        }
        return true;
    }
    OutputClosed close(const OutputEnd&) override { return {}; }

    struct Handed {
        int index;
        int firstByte;
        bool operator==(const Handed& other) const { return index == other.index && firstByte == other.firstByte; }
    };
    std::vector<Handed> handed;

private:
    const int failAt_;
};

// Frame `index`, its picture wanted by the outputs `wants` says, its first
// byte the frame's index.
PipelineFrame frameNumbered(int index, const std::vector<char>& wants)
{
    PipelineFrame frame;
    frame.record.index = index;
    frame.pictured = true;
    frame.wants = wants;
    frame.picture = Image(2, 2);
    frame.picture.rgba[0] = static_cast<std::uint8_t>(index);
    return frame;
}

std::vector<HandedOutput::Handed> expectedHanded(int frames, bool everyOther)
{
    std::vector<HandedOutput::Handed> handed;
    for (int i = 0; i < frames; ++i) {
        handed.push_back({i, everyOther && i % 2 == 1 ? -1 : i});
    }
    return handed;
}

TEST(FramePipeline, EachOutputTakesEveryFrameInOrderAndAFailedOneNoMore)
{
    constexpr int kFrames = 40;
    for (const std::size_t depth : {std::size_t{1}, std::size_t{3}}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        HandedOutput all;
        HandedOutput everyOther;
        HandedOutput failing(5);
        std::vector<FramePipeline::Failure> failures;
        {
            FramePipeline pipeline({&all, &everyOther, &failing}, depth);
            for (int i = 0; i < kFrames; ++i) {
                pipeline.push(frameNumbered(i, {1, static_cast<char>(i % 2 == 0), 1}));
                for (FramePipeline::Failure& failure : pipeline.takeFailures()) {
                    failures.push_back(failure);
                }
            }
            pipeline.drain();
            for (FramePipeline::Failure& failure : pipeline.takeFailures()) {
                failures.push_back(failure);
            }
            EXPECT_TRUE(pipeline.takeFailures().empty()) << "a failure is told once";
        }
        EXPECT_EQ(all.handed, expectedHanded(kFrames, false));
        EXPECT_EQ(everyOther.handed, expectedHanded(kFrames, true));
        EXPECT_EQ(failing.handed, expectedHanded(6, false)) << "no frame after the one that failed";
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].output, 2u);
        EXPECT_EQ(failures[0].error, "handed: failed at frame 5");
    }
}

TEST(FramePipeline, ARetiredOutputTakesNoMoreAndThePicturesStorageComesBack)
{
    HandedOutput kept;
    HandedOutput retired;
    FramePipeline pipeline({&kept, &retired}, 2);
    EXPECT_TRUE(pipeline.spare().rgba.empty()) << "nothing handled yet";
    pipeline.push(frameNumbered(0, {1, 1}));
    pipeline.push(frameNumbered(1, {1, 1}));
    pipeline.drain();
    pipeline.retire(1);
    pipeline.push(frameNumbered(2, {1, 1}));
    pipeline.drain();
    EXPECT_EQ(kept.handed, expectedHanded(3, false));
    EXPECT_EQ(retired.handed, expectedHanded(2, false));
    EXPECT_EQ(pipeline.spare().rgba.size(), 16u) << "a handled frame's picture, to be read into again";
}

}  // namespace
