/*
 * Checks PNG writing and reading through real files in a temporary directory: a round trip of
 * pixels, the messages for paths and contents that fail, and the clean-up after a write that
 * breaks off halfway. The last is provoked with a process-wide file size limit that is held for
 * one scope and then lifted.
 */
#include "host/output/png_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/host/support/png_reading.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(PngFile, RoundTripsEveryPixelOpaque)
{
    // Unequal sides would expose swapped dimensions. The largest values, 6 * 30 = 180 and 4 * 50 =
    // 200, fit a byte.
    Image image(7, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x * 30);
            p[1] = static_cast<std::uint8_t>(y * 50);
            p[2] = static_cast<std::uint8_t>(x + y);
            p[3] = 17;  // alpha is not kept: pictures are opaque
        }
    }
    ScopedTempDir dir{ScopedTempDir::Enter::No};
    std::string error;
    ASSERT_TRUE(writePng(dir.file("a.png"), image, &error)) << error;
    Image back;
    ASSERT_TRUE(readPng(dir.file("a.png"), &back, &error)) << error;
    ASSERT_EQ(back.width, 7);
    ASSERT_EQ(back.height, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            const std::uint8_t* p = back.pixel(x, y);
            const std::uint8_t* q = image.pixel(x, y);
            EXPECT_EQ(p[0], q[0]);
            EXPECT_EQ(p[1], q[1]);
            EXPECT_EQ(p[2], q[2]);
            EXPECT_EQ(p[3], 255);
        }
    }
}

TEST(PngFile, NamesTheFileItCannotWriteOrRead)
{
    std::string error;
    EXPECT_FALSE(writePng("/nonexistent-dir/a.png", Image(2, 2), &error));
    EXPECT_NE(error.find("cannot write /nonexistent-dir/a.png"), std::string::npos) << error;
    ScopedTempDir dir{ScopedTempDir::Enter::No};
    // The name ends in .png but the content is plain text, so the reader has to reject it by
    // content.
    writeTextFile(dir.file("b.png"), "not a png");
    Image image;
    EXPECT_FALSE(readPng(dir.file("b.png"), &image, &error));
    EXPECT_NE(error.find("cannot read " + dir.file("b.png")), std::string::npos) << error;
}

// A file size limit, as a quota or a full disk would be: writes past it fail
// with EFBIG (SIGXFSZ ignored for the while, as it would end the test).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = signal(SIGXFSZ, SIG_IGN);
        // Copying the saved limits keeps the hard limit as it was. Lowering that too would stop an
        // unprivileged process from raising the soft limit again afterwards.
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the signal handler does, the reverse of the constructor. The
        // signal is thus ignored for as long as the low limit holds.
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
};

TEST(PngFile, APictureThatCannotBeWrittenWholeLeavesNoFile)
{
    // Noise: it does not compress below the limit.
    Image image(128, 128);
    // The fixed seed gives the same noise on each run. Bits 16 to 23 are used because the low bits
    // of such a generator repeat after short periods.
    unsigned state = 12345;
    for (std::uint8_t& byte : image.rgba) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 16);
    }
    ScopedTempDir dir{ScopedTempDir::Enter::No};
    std::string error;
    {
        // The inner scope lifts the limit before the checks that follow, one of which writes the
        // full picture.
        const FileSizeLimit limit(4096);
        EXPECT_FALSE(writePng(dir.file("a.png"), image, &error));
    }
    EXPECT_EQ(error, "cannot write " + dir.file("a.png") + ": File too large (removed)");
    EXPECT_FALSE(fileExists(dir.file("a.png"))) << "a partial picture was left behind";
    // Writing the same picture to the same path now succeeds and exceeds 4096 bytes, which shows
    // that the limit caused the failure above.
    ASSERT_TRUE(writePng(dir.file("a.png"), image, &error)) << error;
    EXPECT_GT(readTextFile(dir.file("a.png")).size(), 4096u) << "the picture would have fitted";
}

}  // namespace
