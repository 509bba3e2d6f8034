// The golden run: the built-in demo session (the one `make demo` draws) with
// the real plug-in. Its trace must show the three hops, the hover with wide
// eyes past the platform's right edge and the stunned fall, in the frames
// the physics puts them; its contact sheet must show the platform and the
// creature where the camera puts them, in the demo's shots: the waypoints
// and the hops from in front, then the hover and the fall from the side the
// eyes face, close up, where its GIF shows the wide and the stunned eyes;
// and its captions tell the story at the frames the physics puts it.
//
// The demo: 68 editing frames (edit 20, then four times edit 10 and a
// two-frame click), then 11.6 s of play at 1/60 s, 696 frames. Waypoints in
// scene coordinates: A (-4.5, -0.9, -28), B (-3, -0.9, -21.5),
// C (0.5, -0.9, -21.5), D (4.5, -0.9, -21.5). A hop of length d pushed at
// 1 unit/s^2 and braked from its midpoint takes 2 sqrt(d) s: A-B 6.67 units,
// 5.2 s; B-C 3.5 units, 3.7 s; the body then settles before the next hop.
// Past the edge the hover lasts trunc(50 x 0.5 x 2) = 50 frames, the last 18
// of them (counts 19 to 2) with wide eyes.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/controls/camera.h"
#include "host/output/contact_sheet.h"
#include "tests/host/app/golden_demo_run.h"
#include "tests/host/support/gif_reader.h"
#include "tests/host/support/host_process.h"
#include "tests/host/support/png_reading.h"
#include "tests/host/support/scene_probe.h"
#include "tests/host/support/trace_reading.h"
#include "tests/host/support/video_reading.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kEditingFrames = 68;
constexpr int kPlayingFrames = 696;
constexpr int kFrames = kEditingFrames + kPlayingFrames;
constexpr double kStep = 1.0 / 60.0;

// A frame's eyes, as the trace shows them, and where they put the body.
struct Row : EyeFrame {
    double mid(int k) const { return (left[k] + right[k]) / 2; }
    // The body's heading in the horizontal plane: the eyes sit at body
    // (+-0.53, 0, 0.85), so it is perpendicular to the line from the left eye
    // to the right one.
    double forward(int k) const
    {
        const double ex = right[0] - left[0], ez = right[2] - left[2];
        const double length = std::hypot(ex, ez);
        return k == 0 ? ez / length : -ex / length;
    }
    // The body's centre, 0.85 behind the eyes' midpoint.
    double centre(int k) const { return k == 1 ? mid(1) : mid(k) - 0.850651 * forward(k == 0 ? 0 : 1); }
    double centreDistanceTo(double x, double z) const { return std::hypot(centre(0) - x, centre(2) - z); }
};

struct Waypoint {
    double x, y, z;
};
constexpr Waypoint kA{-4.5, -0.9, -28}, kB{-3, -0.9, -21.5}, kC{0.5, -0.9, -21.5}, kD{4.5, -0.9, -21.5};

class GoldenDemo : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new SharedRun(kGoldenDemoRun);
        run_ = &dir_->run();
        views_ = new std::vector<Camera>();
        captions_ = new std::vector<std::string>();
        std::string viewError;
        if (!sessionFrameViews(readTextFile(DEMO_SESSION_FILE), views_, &viewError, captions_)) {
            ADD_FAILURE() << viewError;
        }
        rows_ = new std::vector<Row>();
        std::vector<EyeFrame> frames;
        std::string error;
        if (!readEyeTrace(readTextFile(dir_->file("t.csv")), &frames, &error)) {
            ADD_FAILURE() << error;
        }
        for (const EyeFrame& frame : frames) {
            Row row;
            static_cast<EyeFrame&>(row) = frame;
            rows_->push_back(row);
        }
    }
    static void TearDownTestSuite()
    {
        delete rows_;
        delete views_;
        delete captions_;
        delete dir_;
    }

    // The first playing frame at or after `from` that satisfies `test`, or -1.
    template <typename Test>
    static int firstFrom(int from, Test test)
    {
        for (int f = from; f < static_cast<int>(rows_->size()); ++f) {
            if ((*rows_)[f].playing && test((*rows_)[f])) {
                return f;
            }
        }
        return -1;
    }
    static double playTime(int frame) { return (frame - kEditingFrames + 1) * kStep; }

    static SharedRun* dir_;  // the run, made once for all the golden tests, and its folder
    static const HostRun* run_;
    static std::vector<Row>* rows_;
    static std::vector<Camera>* views_;          // the view each frame is drawn in
    static std::vector<std::string>* captions_;  // the caption each frame shows
};

SharedRun* GoldenDemo::dir_ = nullptr;
const HostRun* GoldenDemo::run_ = nullptr;
std::vector<Row>* GoldenDemo::rows_ = nullptr;
std::vector<Camera>* GoldenDemo::views_ = nullptr;
std::vector<std::string>* GoldenDemo::captions_ = nullptr;

// The demo's shots, as its session's camera lines name them.
const Camera kWaypointShot(15, 22, 16, {-1.2, -1.5, -24.5});
const Camera kEdgeShot(80, 5, 6, {4.5, -1.2, -21.5});
const Camera kFallShot(80, 5, 8, {4.9, -3.6, -21.5});

bool sameView(const Camera& a, const Camera& b)
{
    return a.yawDegrees == b.yawDegrees && a.pitchDegrees == b.pitchDegrees && a.distance == b.distance &&
           a.target == b.target;
}

bool isPupilBlack(const std::uint8_t* p) { return p[0] < 10 && p[1] < 10 && p[2] < 10; }

TEST_F(GoldenDemo, RunsCleanlyEditingFirstThenPlaying)
{
    ASSERT_EQ(run_->status, 0) << run_->err;
    EXPECT_EQ(run_->err, "");
    ASSERT_EQ(static_cast<int>(rows_->size()), kFrames);
    for (const Row& r : *rows_) {
        EXPECT_EQ(r.playing, r.frame >= kEditingFrames) << "frame " << r.frame;
        EXPECT_EQ(r.eyes, 2) << "frame " << r.frame;
    }
    EXPECT_NEAR(rows_->back().time, 11.6, 1e-6);
    // The saves went into "temp.txt" in the plug-in's record format.
    EXPECT_EQ(readTextFile(dir_->file("temp.txt")), "-4.500000 -0.900000 -28.000000\n -3.000000 -0.900000 -21.500000\n "
                                                    "0.500000 -0.900000 -21.500000\n 4.500000 -0.900000 -21.500000\n ");
}

TEST_F(GoldenDemo, EditingFramesShowTheCreatureAtEachSavedPlace)
{
    ASSERT_EQ(static_cast<int>(rows_->size()), kFrames);
    // The click frames 30, 42, 54 and 66; unturned, the eyes sit 0.85 in
    // front (+z) of the body's centre, 0.53 either side of it.
    const Waypoint places[] = {kA, kB, kC, kD};
    for (int k = 0; k < 4; ++k) {
        const Row& r = (*rows_)[30 + 12 * k];
        EXPECT_NEAR(r.mid(0), places[k].x, 1e-3) << "save " << k;
        EXPECT_NEAR(r.mid(1), places[k].y, 1e-3) << "save " << k;
        EXPECT_NEAR(r.mid(2), places[k].z + 0.850651, 1e-3) << "save " << k;
        EXPECT_NEAR(r.right[0] - r.left[0], -2 * 0.525731, 1e-3) << "save " << k;
    }
}

TEST_F(GoldenDemo, TheCreatureHopsFromWaypointToWaypointInTime)
{
    ASSERT_EQ(static_cast<int>(rows_->size()), kFrames);
    const std::vector<Row>& rows = *rows_;
    // Hop 1, A to B: the first playing frame puts the body at A, headed for B.
    EXPECT_LT(rows[kEditingFrames].centreDistanceTo(kA.x, kA.z), 0.05);
    const double abLength = std::hypot(kB.x - kA.x, kB.z - kA.z);
    const double abX = (kB.x - kA.x) / abLength, abZ = (kB.z - kA.z) / abLength;
    // The next hop turns the body to +x, toward C: that frame ends hop 1.
    const int hop2 = firstFrom(kEditingFrames, [](const Row& r) { return r.forward(0) > 0.99; });
    ASSERT_GT(hop2, kEditingFrames) << "never turned toward C";
    EXPECT_GT(playTime(hop2), 4.6) << "2 sqrt(6.67) = 5.2 s, then the settling";
    EXPECT_LT(playTime(hop2), 6.0);
    for (int f = kEditingFrames; f < hop2; ++f) {
        EXPECT_NEAR(rows[f].forward(0), abX, 0.01) << "frame " << f;
        EXPECT_NEAR(rows[f].forward(1), abZ, 0.01) << "frame " << f;
    }
    EXPECT_LT(rows[hop2 - 1].centreDistanceTo(kB.x, kB.z), 0.15) << "hop 1 ended at B";
    EXPECT_LT(rows[hop2].centreDistanceTo(kB.x, kB.z), 0.05) << "hop 2 starts at B";

    // Hops 2 and 3 both head along +x: on through C, and past the platform's
    // right edge (x = 1.5) toward D.
    const int atC = firstFrom(hop2, [](const Row& r) { return r.centre(0) > kC.x - 0.15; });
    ASSERT_GE(atC, 0) << "never reached C";
    EXPECT_GT(playTime(atC), 7.6) << "hop 2 starts near 5 s and takes 2 sqrt(3.5) = 3.7 s";
    EXPECT_LT(playTime(atC), 9.2);
    const int pastEdge = firstFrom(atC, [](const Row& r) { return r.centre(0) > 1.5; });
    ASSERT_GE(pastEdge, 0) << "never left the platform";
    EXPECT_LT(playTime(pastEdge), 10.5);
    for (int f = hop2; f < kFrames; ++f) {
        EXPECT_GT(rows[f].forward(0), 0.99) << "frame " << f;
        EXPECT_NEAR(rows[f].centre(2), kC.z, 0.1) << "frame " << f;
    }
    // Over the platform it neither rises nor sinks: gravity is off.
    for (int f = kEditingFrames; f < pastEdge; ++f) {
        EXPECT_NEAR(rows[f].mid(1), -0.9, 0.05) << "frame " << f;
    }
}

TEST_F(GoldenDemo, PastTheEdgeItHoversWithWideEyesThenFallsStunned)
{
    ASSERT_EQ(static_cast<int>(rows_->size()), kFrames);
    const int wide = firstFrom(kEditingFrames, [](const Row& r) { return r.pupils == "wide"; });
    ASSERT_GE(wide, 0) << "no wide eyes";
    const int stunned = firstFrom(kEditingFrames, [](const Row& r) { return r.pupils == "stunned"; });
    ASSERT_GE(stunned, 0) << "no stunned eyes";
    EXPECT_EQ(stunned - wide, 18) << "wide for hover counts 19 down to 2";
    EXPECT_GT(playTime(wide), 9.5);
    EXPECT_LT(playTime(wide), 11.0);
    // The hover starts when the shell has passed the edge: the countdown is
    // 50 there, and 19 (wide eyes) 31 frames later.
    const int pastEdge = firstFrom(kEditingFrames, [](const Row& r) { return r.centre(0) > 1.5; });
    EXPECT_NEAR(wide - pastEdge, 31, 3);
    for (int f = 0; f < kFrames; ++f) {
        const std::string expected = f < wide ? "normal" : f < stunned ? "wide" : "stunned";
        EXPECT_EQ((*rows_)[f].pupils, expected) << "frame " << f;
    }
    // Hovering: still at the waypoints' height; falling: ever lower, well
    // below the platform's top (y = -2) by the end.
    for (int f = wide; f < stunned; ++f) {
        EXPECT_NEAR((*rows_)[f].mid(1), -0.9, 0.05) << "frame " << f;
    }
    for (int f = stunned + 2; f < kFrames; ++f) {
        EXPECT_LT((*rows_)[f].mid(1), (*rows_)[f - 1].mid(1)) << "frame " << f;
    }
    EXPECT_LT(rows_->back().mid(1), -5.0);
}

TEST_F(GoldenDemo, TheContactSheetShowsThePlatformAndTheCreatureWhereTheCameraPutsThem)
{
    ASSERT_EQ(static_cast<int>(rows_->size()), kFrames);
    Image sheetPicture;
    std::string error;
    ASSERT_TRUE(readPng(dir_->file("sheet.png"), &sheetPicture, &error)) << error;
    const ContactSheet layout(kFrames, 12, 4, 640, 480, 2);
    ASSERT_EQ(sheetPicture.width, layout.sheet().width);
    ASSERT_EQ(sheetPicture.height, layout.sheet().height);

    ASSERT_EQ(static_cast<int>(views_->size()), kFrames);
    // A scene point's pixel in a cell of the sheet (cells are half size), in
    // the view its frame was drawn in.
    const auto cellPixel = [&](int slot, const std::array<double, 3>& at, int* px, int* py) {
        const ContactSheet::Cell c = layout.cell(slot);
        const PicturePoint point = projectToPicture((*views_)[layout.frames()[slot]], c.width, c.height, at);
        *px = c.x + point.x;
        *py = c.y + point.y;
        return point.inView;
    };
    const auto countAround = [&](int px, int py, int radius, bool (*test)(const std::uint8_t*)) {
        return ::countAround(sheetPicture, px, py, radius, test);
    };

    int creatureCells = 0;
    int shots[3] = {0, 0, 0};
    for (int slot = 0; slot < 12; ++slot) {
        const Camera& view = (*views_)[layout.frames()[slot]];
        int px = 0, py = 0;
        // The platform: in the waypoints' shot its top beside the lanes and
        // far beyond them; from the side, its right wall under the edge.
        std::vector<std::array<double, 3>> platform;
        if (sameView(view, kWaypointShot)) {
            ++shots[0];
            platform = {{-7, -2, -21}, {-1, -2, -34}};
        } else if (sameView(view, kEdgeShot) || sameView(view, kFallShot)) {
            ++shots[sameView(view, kEdgeShot) ? 1 : 2];
            platform = {{1.5, -2.5, -19.5}, {1.5, -2.5, -23.5}};
        }
        for (const auto& point : platform) {
            ASSERT_TRUE(cellPixel(slot, point, &px, &py)) << "cell " << slot;
            EXPECT_EQ(countAround(px, py, 3, isPlatformColour), 49)
                << "cell " << slot << ": no platform at " << px << "," << py;
        }
        // The creature's body, wherever the trace says it is.
        const Row& r = (*rows_)[layout.frames()[slot]];
        if (cellPixel(slot, {r.centre(0), r.centre(1), r.centre(2)}, &px, &py)) {
            ++creatureCells;
            EXPECT_GT(countAround(px, py, 4, isCreatureColour), 60)
                << "cell " << slot << " (frame " << layout.frames()[slot] << "): no creature at " << px << "," << py;
        }
    }
    EXPECT_EQ(creatureCells, 12) << "the creature stays in view to the end";
    EXPECT_EQ(shots[0], 9) << "the editing frames and the hops from in front";
    EXPECT_EQ(shots[1] + shots[2], 2) << "the hover and the fall from the side, one cell each";
}

// The hover and the fall in the GIF: every frame with wide or stunned eyes
// shows both eyes' pupils large enough to read, where the camera puts them.
// (From in front, once the creature had turned right, they were slivers of a
// few pixels.)
TEST_F(GoldenDemo, TheGifShowsTheWideAndTheStunnedEyes)
{
    ASSERT_EQ(static_cast<int>(rows_->size()), kFrames);
    ASSERT_EQ(static_cast<int>(views_->size()), kFrames);
    GifFrames gif;
    std::string error;
    ASSERT_TRUE(readGif(dir_->file("demo.gif"), &gif, &error)) << error;
    ASSERT_EQ(static_cast<int>(gif.frames.size()), (kFrames + 1) / 2);
    int shown[2] = {0, 0};
    for (std::size_t k = 0; k < gif.frames.size(); ++k) {
        const Row& r = (*rows_)[2 * k];
        const int look = r.pupils == "wide" ? 0 : r.pupils == "stunned" ? 1 : -1;
        if (look < 0) {
            continue;
        }
        const Image& picture = gif.frames[k];
        for (const double* eye : {r.left, r.right}) {
            const PicturePoint at = projectToPicture((*views_)[2 * k], picture.width, picture.height,
                                                     {eye[0], eye[1], eye[2]});
            ASSERT_TRUE(at.inView) << "GIF frame " << k;
            EXPECT_GE(countAround(picture, at.x, at.y, 10, isPupilBlack), 90)
                << "GIF frame " << k << " (" << r.pupils << "): no pupil at " << at.x << "," << at.y;
        }
        ++shown[look];
    }
    EXPECT_EQ(shown[0], 9) << "the 18 frames of wide eyes";
    EXPECT_GT(shown[1], 25) << "the stunned fall";
}

// The captions tell the story at the frames where the physics puts it: the
// waypoints placed and each saved while its click is drawn, the hops from
// the first playing frame, the hover from the frame the shell passes the
// edge, the wide eyes and the fall from the frames they show. And the
// pictures show them: the GIF's frames carry the caption's band and ink
// above the scene, the same in every frame of one caption.
TEST_F(GoldenDemo, TheCaptionsTellTheStoryAtTheFramesThePhysicsPutsIt)
{
    ASSERT_EQ(static_cast<int>(rows_->size()), kFrames);
    ASSERT_EQ(static_cast<int>(captions_->size()), kFrames);
    const int wide = firstFrom(kEditingFrames, [](const Row& r) { return r.pupils == "wide"; });
    const int stunned = firstFrom(kEditingFrames, [](const Row& r) { return r.pupils == "stunned"; });
    // The hover's countdown is 50 when the shell has passed the edge, and 19
    // (the eyes widen) 31 frames later; the body's centre is past the edge
    // within a few frames of it.
    const int hover = wide - 31;
    ASSERT_GT(hover, kEditingFrames);
    EXPECT_NEAR(hover, firstFrom(kEditingFrames, [](const Row& r) { return r.centre(0) > 1.5; }), 3);
    for (int f = 0; f < kFrames; ++f) {
        std::string expected = "hopping";
        if (f < kEditingFrames) {
            // Each waypoint's last 6 editing frames, its click among them.
            expected = (f - 20) % 12 >= 6 && f >= 20 ? "saving" : "placing waypoints";
        } else if (f >= stunned) {
            expected = "falling";
        } else if (f >= wide) {
            expected = "the eyes widen";
        } else if (f >= hover) {
            expected = "past the edge: hovering";
        }
        EXPECT_EQ((*captions_)[f], expected) << "frame " << f;
    }
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ((*captions_)[30 + 12 * k], "saving") << "the click frame of save " << k;
    }

    GifFrames gif;
    std::string error;
    ASSERT_TRUE(readGif(dir_->file("demo.gif"), &gif, &error)) << error;
    ASSERT_EQ(static_cast<int>(gif.frames.size()), (kFrames + 1) / 2);
    // The caption's ink near the top: warm white (red and green high, blue
    // below them, and below the eyes' white).
    const auto inkIn = [](const Image& picture) {
        int ink = 0;
        for (int y = 0; y < picture.height / 8; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const std::uint8_t* p = picture.pixel(x, y);
                ink += p[0] > 235 && p[1] > 225 && p[2] > 180 && p[2] < 225;
            }
        }
        return ink;
    };
    for (std::size_t k = 0; k < gif.frames.size(); ++k) {
        EXPECT_GT(inkIn(gif.frames[k]), 200) << "GIF frame " << k << " (" << (*captions_)[2 * k] << ")";
    }
    EXPECT_EQ(inkIn(gif.frames[hover / 2 + 1]), inkIn(gif.frames[wide / 2 - 1])) << "one caption, the same ink";
    EXPECT_NE(inkIn(gif.frames[wide / 2 + 1]), inkIn(gif.frames[stunned / 2 + 1])) << "another caption, other ink";
}

// The GIF against the frames it was made from (every second one): nearly
// every pixel exactly its colour, none far off, and white still 255.
TEST_F(GoldenDemo, TheGifKeepsTheFramesColours)
{
    GifFrames gif;
    std::string error;
    ASSERT_TRUE(readGif(dir_->file("demo.gif"), &gif, &error)) << error;
    ASSERT_EQ(static_cast<int>(gif.frames.size()), (kFrames + 1) / 2);
    for (std::size_t k = 0; k < gif.frames.size(); k += 40) {
        char name[32];
        std::snprintf(name, sizeof name, "frames/frame-%05zu.png", 2 * k);
        Image source;
        ASSERT_TRUE(readPng(dir_->file(name), &source, &error)) << error;
        const Image& shown = gif.frames[k];
        ASSERT_EQ(shown.width, source.width);
        long long exact = 0, white = 0;
        int worst = 0;
        for (std::size_t i = 0; i < source.rgba.size(); i += 4) {
            int pixelWorst = 0;
            for (int c = 0; c < 3; ++c) {
                pixelWorst = std::max(pixelWorst, std::abs(int(source.rgba[i + c]) - int(shown.rgba[i + c])));
            }
            worst = std::max(worst, pixelWorst);
            exact += pixelWorst == 0;
            if (source.rgba[i] == 255 && source.rgba[i + 1] == 255 && source.rgba[i + 2] == 255) {
                ++white;
                EXPECT_EQ(pixelWorst, 0) << "GIF frame " << k << ": white must stay 255";
            }
        }
        EXPECT_GT(exact, static_cast<long long>(source.rgba.size() / 4 * 99 / 100)) << "GIF frame " << k;
        EXPECT_LE(worst, 8) << "GIF frame " << k;
        EXPECT_GT(white, 0) << "frame " << 2 * k << " shows the eyes' white";
    }
}

// Each video of the demo, decoded as a player does (the tags' matrix and
// range): at least 41 dB (RGB PSNR) against the PNG frames at frames 70
// (editing), 300 (the first hop) and 690 (the fall, close up), in at most
// 190 KB. The .webm comes from a second run of the demo.
TEST_F(GoldenDemo, EachVideoKeeps41DecibelsInAtMost190KB)
{
    constexpr std::size_t kMostBytes = 190 * 1000;
    const SharedRun webm(kDemoWebmRun);
    ASSERT_EQ(webm.run().status, 0) << webm.run().err;
    for (const std::string& path : {dir_->file("demo.mp4"), webm.file("demo.webm")}) {
        SCOPED_TRACE(path);
        EXPECT_LE(readTextFile(path).size(), kMostBytes);
        VideoContents video;
        std::string error;
        ASSERT_TRUE(readVideo(path, &video, &error)) << error;
        ASSERT_EQ(video.frames.size(), static_cast<std::size_t>(kFrames));
        for (const int frame : {70, 300, 690}) {
            Image png;
            char pngName[64];
            std::snprintf(pngName, sizeof pngName, "frames/frame-%05d.png", frame);
            ASSERT_TRUE(readPng(dir_->file(pngName), &png, &error)) << error;
            EXPECT_GE(rgbPsnr(video.frames[static_cast<std::size_t>(frame)], png), 41.0) << "frame " << frame;
        }
    }
}

}  // namespace
