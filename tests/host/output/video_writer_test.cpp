#include "host/output/video_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/host/support/video_reading.h"
#include "tests/support/comma_locale.h"
#include "tests/support/temp_dir.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // the sanitizer's own reservations fill any address-space limit
#else
constexpr bool kSanitized = false;
#endif

Image filled(int width, int height, int r, int g, int b)
{
    Image image(width, height);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = static_cast<std::uint8_t>(r);
        image.rgba[i + 1] = static_cast<std::uint8_t>(g);
        image.rgba[i + 2] = static_cast<std::uint8_t>(b);
        image.rgba[i + 3] = 255;
    }
    return image;
}

// The colour in the middle of `image` is (r, g, b), give or take what a
// lossy codec and 4:2:0 colour cost a flat picture.
void expectColour(const Image& image, int r, int g, int b)
{
    const std::uint8_t* p = image.pixel(image.width / 2, image.height / 2);
    EXPECT_NEAR(p[0], r, 8);
    EXPECT_NEAR(p[1], g, 8);
    EXPECT_NEAR(p[2], b, 8);
}

TEST(VideoWriter, TellsTheKindsOfVideoItWritesByTheirName)
{
    const struct {
        const char* path;
        bool written;
    } cases[] = {
        {"a.mp4", true},  {"out/b.webm", true}, {"c.mkv", true},           {"D.MP4", true},      {"a.avi", false},
        {"a.gif", false}, {"mp4", false},       {"video.mp4/clip", false}, {"a.mp4.tmp", false}, {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_EQ(VideoWriter::checkPath("--video", c.path, &error), c.written);
        if (!c.written) {
            EXPECT_EQ(error, "--video " + std::string(c.path) +
                                 ": not a kind of video the host writes; give a name ending in .mp4, .webm or .mkv");
        }
    }
}

// Each container: every frame back at its size, the video as long as the
// frames, and each frame's colour where it was. An odd size loses its last
// column and row (4:2:0 colour wants even sizes).
TEST(VideoWriter, EachContainerHoldsEveryFrameWithItsColourForAsLongAsTheFramesShow)
{
    const struct {
        const char* name;
        const char* codec;
        int width, height;  // handed over
        int videoWidth, videoHeight;
    } cases[] = {
        {"a.mp4", "h264", 64, 48, 64, 48},
        {"b.webm", "vp9", 64, 48, 64, 48},
        {"c.mkv", "h264", 65, 49, 64, 48},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempDir dir{ScopedTempDir::Enter::No};
        std::string error;
        auto video = VideoWriter::open(dir.file(c.name), c.width, c.height, 30, &error);
        ASSERT_TRUE(video) << error;
        for (int i = 0; i < 30; ++i) {
            const Image frame = i < 15 ? filled(c.width, c.height, 200, 40, 40)
                                       : filled(c.width, c.height, 40, 60, 220);
            ASSERT_TRUE(video->addFrame(frame, 1.0 / 30, &error)) << error;
        }
        ASSERT_TRUE(video->close(&error)) << error;
        EXPECT_EQ(video->framesWritten(), 30);

        VideoContents contents;
        ASSERT_TRUE(readVideo(dir.file(c.name), &contents, &error)) << error;
        EXPECT_EQ(contents.codec, c.codec);
        EXPECT_EQ(contents.width, c.videoWidth);
        EXPECT_EQ(contents.height, c.videoHeight);
        EXPECT_NEAR(contents.seconds, 1.0, 1.0 / 30 + 1e-3);
        ASSERT_EQ(contents.frames.size(), 30u);
        expectColour(contents.frames[0], 200, 40, 40);
        expectColour(contents.frames[14], 200, 40, 40);
        expectColour(contents.frames[15], 40, 60, 220);
        expectColour(contents.frames[29], 40, 60, 220);
    }
}

// Frames at one rate into a video at another: each video frame shows the
// frame on screen at its time, so frames are dropped or repeated and the
// video lasts as long as the frames did.
TEST(VideoWriter, DropsOrRepeatsFramesToItsOwnRate)
{
    const struct {
        const char* title;
        int frames;
        double frameSeconds;
        double videoRate;
        int videoFrames;
    } cases[] = {
        {"the same rate", 10, 1.0 / 10, 10, 10},
        {"2.5 times the rate: repeated", 10, 1.0 / 10, 25, 25},
        {"half the rate: every other dropped", 10, 1.0 / 10, 5, 5},
        {"half the rate, an odd count: the last one starts a frame", 11, 1.0 / 10, 5, 6},
        {"a rate that is not a whole number", 10, 1.0 / 10, 100.0 / 3, 34},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        ScopedTempDir dir{ScopedTempDir::Enter::No};
        std::string error;
        auto video = VideoWriter::open(dir.file("v.mp4"), 32, 32, c.videoRate, &error);
        ASSERT_TRUE(video) << error;
        // Frame i in grey 20 * i: which frame a video frame shows can be read off.
        for (int i = 0; i < c.frames; ++i) {
            ASSERT_TRUE(video->addFrame(filled(32, 32, 20 * i, 20 * i, 20 * i), c.frameSeconds, &error)) << error;
        }
        ASSERT_TRUE(video->close(&error)) << error;
        EXPECT_EQ(video->framesWritten(), c.videoFrames);

        VideoContents contents;
        ASSERT_TRUE(readVideo(dir.file("v.mp4"), &contents, &error)) << error;
        ASSERT_EQ(contents.frames.size(), static_cast<std::size_t>(c.videoFrames));
        EXPECT_NEAR(contents.seconds, c.videoFrames / c.videoRate, 1e-3);
        EXPECT_NEAR(contents.seconds, c.frames * c.frameSeconds, 1 / c.videoRate);
        for (int k = 0; k < c.videoFrames; ++k) {
            SCOPED_TRACE("video frame " + std::to_string(k));
            const int shown = static_cast<int>(k / c.videoRate / c.frameSeconds + 1e-6);
            expectColour(contents.frames[static_cast<std::size_t>(k)], 20 * shown, 20 * shown, 20 * shown);
        }
    }
}

// The container adds no random identifier or date of its own: the same
// frames make the same bytes (VP9; libx264 is not always byte-identical).
TEST(VideoWriter, TheSameFramesMakeTheSameWebmFile)
{
    ScopedTempDir dir{ScopedTempDir::Enter::No};
    std::string bytes[2];
    for (std::string& written : bytes) {
        std::string error;
        auto video = VideoWriter::open(dir.file("v.webm"), 32, 32, 30, &error);
        ASSERT_TRUE(video) << error;
        for (int i = 0; i < 6; ++i) {
            ASSERT_TRUE(video->addFrame(filled(32, 32, 40 * i, 255 - 40 * i, 90), 1.0 / 30, &error)) << error;
        }
        ASSERT_TRUE(video->close(&error)) << error;
        written = readTextFile(dir.file("v.webm"));
    }
    EXPECT_FALSE(bytes[0].empty());
    EXPECT_TRUE(bytes[0] == bytes[1]) << "two runs of the same frames differ";
}

// Frames a codec cannot shrink much (noise over a moving bar), so that even
// a small video's data is many times the muxer's buffers.
Image noisy(int width, int height, int frame, std::minstd_rand& random)
{
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            const bool bar = (x + 4 * frame) % width < width / 4;
            for (int c = 0; c < 3; ++c) {
                p[c] = static_cast<std::uint8_t>(bar ? 230 : random() % 256);
            }
            p[3] = 255;
        }
    }
    return image;
}

// Writes `frames` noisy frames into `path` and closes it.
void writeNoisyVideo(const std::string& path, int frames, int width, int height)
{
    std::minstd_rand random(7);
    std::string error;
    auto video = VideoWriter::open(path, width, height, 30, &error);
    ASSERT_TRUE(video) << error;
    for (int i = 0; i < frames; ++i) {
        ASSERT_TRUE(video->addFrame(noisy(width, height, i, random), 1.0 / 30, &error)) << error;
    }
    ASSERT_TRUE(video->close(&error)) << error;
}

// Every container, read back by libavformat: the frames are sRGB, BT.601's
// matrix in the limited range made them, and the track is the one a player
// takes.
TEST(VideoWriter, EveryVideoTagsItsColoursTruthfullyAndIsTheDefaultTrack)
{
    for (const char* name : {"a.mp4", "b.webm", "c.mkv"}) {
        SCOPED_TRACE(name);
        ScopedTempDir dir{ScopedTempDir::Enter::No};
        writeNoisyVideo(dir.file(name), 3, 32, 32);
        VideoContents contents;
        std::string error;
        ASSERT_TRUE(readVideo(dir.file(name), &contents, &error)) << error;
        EXPECT_EQ(contents.primaries, "bt709");
        EXPECT_EQ(contents.transfer, "iec61966-2-1") << "the sRGB transfer";
        EXPECT_EQ(contents.matrix, "smpte170m") << "BT.601's matrix, as swscale converts";
        EXPECT_EQ(contents.range, "tv");
        EXPECT_TRUE(contents.defaultTrack);
    }
}

// The mp4's index (moov) is before its pictures (mdat), so the file plays
// as it arrives: read as a stream that cannot go back, it gives the same
// frames as read from the file, however many times its data fills the
// muxer's buffers.
TEST(VideoWriter, AnMp4HasItsIndexFirstAndPlaysAsAStream)
{
    for (const int frames : {1, 4, 40}) {
        SCOPED_TRACE(std::to_string(frames) + " frames");
        ScopedTempDir dir{ScopedTempDir::Enter::No};
        writeNoisyVideo(dir.file("v.mp4"), frames, 160, 120);
        const std::string bytes = readTextFile(dir.file("v.mp4"));
        const std::vector<std::string> boxes = mp4TopLevelBoxes(bytes);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.front(), "ftyp");
        const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
        const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
        ASSERT_NE(moov, boxes.end());
        ASSERT_NE(mdat, boxes.end());
        EXPECT_LT(moov, mdat) << "the index after the pictures";

        VideoContents file, stream;
        std::string error;
        ASSERT_TRUE(readVideo(dir.file("v.mp4"), &file, &error)) << error;
        ASSERT_TRUE(readVideo(dir.file("v.mp4"), &stream, &error, VideoSource::Stream)) << error;
        ASSERT_EQ(stream.frames.size(), static_cast<std::size_t>(frames));
        ASSERT_EQ(file.frames.size(), stream.frames.size());
        for (std::size_t i = 0; i < file.frames.size(); ++i) {
            EXPECT_TRUE(file.frames[i].rgba == stream.frames[i].rgba) << "frame " << i;
        }
    }
}

// A plug-in that puts the process in a decimal-comma locale changes no
// byte the encoder libraries write as text: the .webm is the same bytes,
// Matroska's DURATION keeps its point, x264's settings in the stream too.
TEST(VideoWriter, APluginsCommaLocaleChangesNoByte)
{
    std::string why;
    const auto comma = CommaLocale::make(&why);
    if (!comma) {
        GTEST_SKIP() << why;
    }
    ScopedTempDir dir{ScopedTempDir::Enter::No};
    const auto write = [&](const std::string& name) {
        writeNoisyVideo(dir.file(name), 6, 32, 32);
        return readTextFile(dir.file(name));
    };
    const std::string webm = write("c.webm");
    const std::string mkv = write("c.mkv");
    VideoContents inC;
    std::string error;
    ASSERT_TRUE(readVideo(dir.file("c.mkv"), &inC, &error)) << error;
    {
        const InCommaLocale inComma;
        ASSERT_TRUE(inComma.entered());
        ASSERT_EQ(halfAsPrintfWritesIt(), "0,500000") << "the locale has no decimal comma";
        EXPECT_TRUE(write("comma.webm") == webm) << "the comma locale changed the .webm's bytes";
        const std::string commaMkv = write("comma.mkv");
        EXPECT_NE(commaMkv.find("qcomp=0.60"), std::string::npos) << "x264's settings, as the stream holds them";
    }
    VideoContents inComma;
    ASSERT_TRUE(readVideo(dir.file("comma.mkv"), &inComma, &error)) << error;
    EXPECT_EQ(inComma.durationTag, "00:00:00.200000000");
    EXPECT_EQ(inComma.durationTag, inC.durationTag);
    EXPECT_NE(mkv.find("qcomp=0.60"), std::string::npos);
}

// In a child process whose address space is held to what it uses now and
// `spareBytes` more: VideoWriter::open's error, or "opened".
std::string openWithLittleMemory(const std::string& path, long long spareBytes)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return "no pipe";
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        long long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t limit = static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE) + spareBytes);
        const rlimit held{limit, limit};
        std::string error = "opened";
        if (setrlimit(RLIMIT_AS, &held) == 0) {
            auto video = VideoWriter::open(path, 1920, 1080, 30, &error);
        }
        const ssize_t written = write(pipeEnds[1], error.data(), error.size());
        _exit(written == static_cast<ssize_t>(error.size()) ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string said;
    char buffer[512];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        said.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return said;
}

// libvpx answers a bare "Invalid argument" when it cannot get the memory for
// its buffers: the message says which file, which step, and that memory may
// be short, and the file is gone.
TEST(VideoWriter, AnEncoderShortOfMemorySaysWhatFailedAndWhy)
{
    if (kSanitized) {
        GTEST_SKIP() << "an address-space limit means nothing under AddressSanitizer";
    }
    ScopedTempDir dir{ScopedTempDir::Enter::No};
    const std::string path = dir.file("v.webm");
    const std::string error = openWithLittleMemory(path, 48LL << 20);
    EXPECT_EQ(error, "cannot open the libvpx-vp9 encoder for " + path +
                         ": Invalid argument (the encoder gives no other reason; memory may be short) (removed)");
    EXPECT_FALSE(std::ifstream(path).good());
}

TEST(VideoWriter, SaysWhenTheFileCannotBeCreated)
{
    ScopedTempDir dir{ScopedTempDir::Enter::No};
    std::string error;
    EXPECT_FALSE(VideoWriter::open(dir.file("missing/v.webm"), 32, 32, 30, &error));
    EXPECT_EQ(error, "cannot create " + dir.file("missing/v.webm") + ": No such file or directory");
}

}  // namespace
