/*
 * Checks the trace file's exact text and what readEyeTrace makes of such text. Calls are built
 * against the live modelview matrix, gathered into frame records and written through a real file,
 * whose text is compared literally or read back as eye positions and pupils. The matrix must
 * therefore be set before a call is built, and tests that build calls use the OpenGL fixture.
 * Tests with empty frames or handwritten traces do without it.
 */
#include "host/output/trace_writer.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/host/support/trace_reading.h"
#include "tests/support/comma_locale.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A call as the drawing library's observer reports it, with the modelview
// real OpenGL has at the call.
ModelerCall call(ModelerPrimitive primitive, double a, double b = 0, double c = 0)
{
    // Zeroes what is not set below. A sphere passes only its radius, and its expected lines show
    // the two unused arguments as empty columns, not as 0.
    ModelerCall made{};
    made.primitive = primitive;
    made.args[0] = a;
    made.args[1] = b;
    made.args[2] = c;
    // This copies the matrix as it is now, so a later glPopMatrix or glTranslated leaves the
    // recorded call alone. OpenGL stores it by columns: elements 12 to 14 are the translation.
    glGetFloatv(GL_MODELVIEW_MATRIX, made.modelview);
    return made;
}

// The trace of `frames`, as the file holds it.
std::string traceOf(const std::vector<FrameRecord>& frames)
{
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    std::string error;
    std::unique_ptr<TraceWriter> trace = TraceWriter::open(dir.file("t.csv"), &error);
    EXPECT_NE(trace, nullptr) << error;
    // The header must be in the file before any frame is written; it is also the first text that
    // later reads are compared with.
    std::string before = readTextFile(dir.file("t.csv"));
    EXPECT_EQ(before, "frame,time,mode,call,kind,arg1,arg2,arg3,x,y,z\n");
    for (const FrameRecord& frame : frames) {
        EXPECT_TRUE(trace->write(frame, &error)) << error;
        // Each frame's lines whole in the file before the next frame.
        const std::string now = readTextFile(dir.file("t.csv"));
        // The growth is strict, so a frame without calls has to add a line too.
        EXPECT_GT(now.size(), before.size());
        // The earlier text must still be there unchanged at the start: frames are only appended.
        EXPECT_EQ(now.compare(0, before.size(), before), 0);
        EXPECT_EQ(now.back(), '\n');
        before = now;
    }
    EXPECT_TRUE(trace->close(&error)) << error;
    // Anything held back until closing would show up here as extra text.
    const std::string closed = readTextFile(dir.file("t.csv"));
    EXPECT_EQ(closed, before) << "closing added to the trace";
    return closed;
}

class TraceWriterTest : public GlTest {};

TEST_F(TraceWriterTest, WritesOneLinePerCallAndOneForAFrameWithout)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // These values are exact in a float, so the expected text needs no rounding.
    glTranslated(1.5, -0.25, -20);
    // Index, time and mode keep their defaults, which the expected lines show as 0, 0.000000 and
    // editing.
    FrameRecord first;
    first.calls = {call(MODELER_DIFFUSE_COLOR, 0.3, 0.8, 0.9), call(MODELER_BOX, 11.5, 1, 53),
                   call(MODELER_SPHERE, 0.08), call(MODELER_CYLINDER, 0.05, 0.2, 0.125)};
    FrameRecord empty;
    empty.index = 1;
    empty.time = 1.0 / 60;
    empty.playing = true;
    // Calls are numbered from 0 within their frame. The frame without calls leaves the eight
    // columns from call onwards empty but keeps all ten commas, so its line still has eleven
    // columns.
    EXPECT_EQ(traceOf({first, empty}), "frame,time,mode,call,kind,arg1,arg2,arg3,x,y,z\n"
                                       "0,0.000000,editing,0,diffuse_color,0.3,0.8,0.9,1.5,-0.25,-20\n"
                                       "0,0.000000,editing,1,box,11.5,1,53,1.5,-0.25,-20\n"
                                       "0,0.000000,editing,2,sphere,0.08,,,1.5,-0.25,-20\n"
                                       "0,0.000000,editing,3,cylinder,0.05,0.2,0.125,1.5,-0.25,-20\n"
                                       "1,0.016667,playing,,,,,,,,\n");
}

// A plug-in that sets a decimal-comma locale must not turn the CSV's numbers
// into "0,016667": each would split into two columns.
TEST_F(TraceWriterTest, KeepsItsDecimalPointsInADecimalCommaLocale)
{
    std::string why;
    const auto comma = CommaLocale::make(&why);
    if (!comma) {
        GTEST_SKIP() << why;
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0.5, -0.25, -20);
    FrameRecord frame;
    frame.index = 1;
    frame.time = 1.0 / 60;
    frame.calls = {call(MODELER_SPHERE, 0.08)};
    FrameRecord empty;
    empty.index = 2;
    empty.time = 2.5;
    std::string inComma;
    {
        // The locale is needed only while the trace is opened, written and closed; the block ends
        // before the comparison.
        const InCommaLocale locale;
        ASSERT_TRUE(locale.entered());
        // Without this check, a locale that left printf's decimal point alone would let the test
        // pass while proving nothing.
        ASSERT_EQ(halfAsPrintfWritesIt(), "0,500000") << "the locale has no decimal comma";
        inComma = traceOf({frame, empty});
    }
    EXPECT_EQ(inComma, "frame,time,mode,call,kind,arg1,arg2,arg3,x,y,z\n"
                       "1,0.016667,editing,0,sphere,0.08,,,0.5,-0.25,-20\n"
                       "2,2.500000,editing,,,,,,,,\n");
}

// The eyes exactly as the creature draws them: whites, then pupils by state,
// each eye at its place p in the body's frame.
std::vector<ModelerCall> eyesDrawn(int state, const double (*eyes)[3])
{
    std::vector<ModelerCall> calls{call(MODELER_BOX, 11.5, 1.0, 53.0),  // the platform: no eye
                                   call(MODELER_DIFFUSE_COLOR, 1, 1, 1)};
    for (int e = 0; e < 2; ++e) {
        glPushMatrix();
        glTranslated(eyes[e][0], eyes[e][1], eyes[e][2]);
        // Scaling after the translation stretches the shape about its own centre, so the matrix's
        // translation remains the eye's place.
        glScaled(1.0, 1.5, 1.0);
        calls.push_back(call(MODELER_CYLINDER, 0.05, 0.2, 0.2));
        glPopMatrix();
    }
    // Any other state draws whites and no pupils, which the trace should report as "none".
    if (state < 0 || state > 2) {
        return calls;
    }
    calls.push_back(call(MODELER_DIFFUSE_COLOR, 0, 0, 0));
    for (int e = 0; e < 2; ++e) {
        glPushMatrix();
        if (state == 0) {
            glTranslated(eyes[e][0], eyes[e][1], eyes[e][2]);
            calls.push_back(call(MODELER_SPHERE, 0.08));
        } else if (state == 1) {
            glTranslated(eyes[e][0], eyes[e][1], eyes[e][2]);
            glScaled(1.0, 1.5, 1.0);
            calls.push_back(call(MODELER_SPHERE, 0.15));
        } else {
            // The pupil sits 0.1 below the eye's centre in the body's frame, so taking the eye's
            // position from this sphere instead of the white would miss the expected place.
            glTranslated(eyes[e][0], eyes[e][1] - 0.1, eyes[e][2]);
            glScaled(2.0, 0.5, 0.5);
            glRotated(45.0, 0.0, 0.0, 1.0);
            // State 1 draws the same radius, so radius alone cannot tell the two apart: here each
            // eye gets two spheres, turned 90 degrees from each other, instead of one.
            calls.push_back(call(MODELER_SPHERE, 0.15));
            glRotated(90.0, 0.0, 0.0, 1.0);
            calls.push_back(call(MODELER_SPHERE, 0.15));
        }
        glPopMatrix();
    }
    return calls;
}

// One expression under one turn of the body; pupils is the word the trace reader should report for
// that state.
struct EyeCase {
    int state;
    const char* pupils;
    double tiltDegrees;  // about x, like the "rotation" slider
    double yawDegrees;   // about y, like a hop's heading
};

class TraceEyes : public GlTest, public ::testing::WithParamInterface<EyeCase> {};

TEST_P(TraceEyes, TheTraceShowsThePupilsAndTheEyesScenePositionsWhateverTheBodysTurn)
{
    const EyeCase c = GetParam();
    const double origin[3] = {-3.0, -0.9, -27.0};
    const double eyes[2][3] = {{0.525731, 0.0, 0.850651}, {-0.525731, 0.0, 0.850651}};
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // OpenGL applies the last transformation to a point first: yaw, then tilt, then the move to
    // origin. The expected position below follows the same order, and swapping the two rotations
    // would break the cases that use both.
    glTranslated(origin[0], origin[1], origin[2]);
    glRotated(c.tiltDegrees, 1, 0, 0);
    glRotated(c.yawDegrees, 0, 1, 0);
    FrameRecord frame;
    frame.calls = eyesDrawn(c.state, eyes);

    std::vector<EyeFrame> seen;
    std::string error;
    ASSERT_TRUE(readEyeTrace(traceOf({frame}), &seen, &error)) << error;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].pupils, c.pupils);
    ASSERT_EQ(seen[0].eyes, 2);
    // Expected scene position: origin + Rx(tilt) Ry(yaw) p, worked out here.
    const double a = c.tiltDegrees * kPi / 180, b = c.yawDegrees * kPi / 180;
    for (int e = 0; e < 2; ++e) {
        const double* p = eyes[e];
        // For tilt 200 and yaw 90, eye 0 turns to yx = 0.850651 and yz = -0.525731, which puts it
        // at about (-2.1493, -1.0798, -26.5060) in the scene.
        const double yx = std::cos(b) * p[0] + std::sin(b) * p[2];
        const double yz = -std::sin(b) * p[0] + std::cos(b) * p[2];
        const double yy = p[1];
        const double expected[3] = {origin[0] + yx, origin[1] + std::cos(a) * yy - std::sin(a) * yz,
                                    origin[2] + std::sin(a) * yy + std::cos(a) * yz};
        // Left is the eye drawn first, not the one with the smaller or larger x. At yaw 0 eye 0
        // has the larger x; at yaw 135 its offset is about 0.230 against 0.973 for eye 1, and it
        // is still left.
        const double* got = e == 0 ? seen[0].left : seen[0].right;
        for (int k = 0; k < 3; ++k) {
            // The tolerance covers the trip through a float matrix and decimal text.
            EXPECT_NEAR(got[k], expected[k], 1e-4) << "eye " << e << " axis " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ExpressionsAndTurns, TraceEyes,
                         ::testing::Values(EyeCase{0, "normal", 0, 0}, EyeCase{1, "wide", 0, 0},
                                           EyeCase{2, "stunned", 0, 0}, EyeCase{0, "normal", 30, 135},
                                           EyeCase{1, "wide", 200, 90}, EyeCase{2, "stunned", 75, 45},
                                           EyeCase{3, "none", 10, 10}));

TEST(TraceWriter, ATimeOfHundredsOfDigitsIsWrittenWhole)
{
    FrameRecord frame;
    // That is 301 digits, a point and six decimals, 308 characters, which a short fixed buffer
    // would cut off.
    frame.time = 1e300;  // std::to_string writes a double as %f does
    EXPECT_EQ(traceOf({frame}),
              "frame,time,mode,call,kind,arg1,arg2,arg3,x,y,z\n0," + std::to_string(1e300) + ",editing,,,,,,,,\n");
}

TEST(TraceReading, FramesWithoutEyesMixedPupilsAndBrokenTraces)
{
    const std::string header = "frame,time,mode,call,kind,arg1,arg2,arg3,x,y,z\n";
    // The columns from kind to z of an eye white at (1, 2, 3); the caller puts frame, time, mode
    // and call number in front.
    const std::string white = "cylinder,0.05,0.2,0.2,1,2,3\n";
    std::vector<EyeFrame> seen;
    std::string error;
    ASSERT_TRUE(readEyeTrace(header + "0,0,editing,,,,,,,,\n" + "1,0,editing,0,sphere,0.08,,,0,0,0\n1,0,editing,1," +
                                 white +  // pupil first
                                 "2,0,editing,0," + white + "2,0,editing,1,sphere,0.5,,,0,0,0\n" + "3,0,editing,0," +
                                 white + "3,0,editing,1,sphere,0.08,,,0,0,0\n" + "3,0,editing,2,sphere,0.15,,,0,0,0\n" +
                                 "4,0,editing,0,cylinder,0.1,0.2,0.2,0,0,0\n",
                             &seen, &error))
        << error;
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].eyes, 0);
    EXPECT_EQ(seen[0].pupils, "none");
    EXPECT_EQ(seen[1].pupils, "none") << "a sphere before any eye is no pupil";
    EXPECT_EQ(seen[1].eyes, 1);
    // A lone white fills left, and its z is the 3 from the shared text.
    EXPECT_EQ(seen[1].left[2], 3);
    EXPECT_EQ(seen[2].pupils, "none") << "a sphere of another radius is no pupil";
    EXPECT_EQ(seen[3].pupils, "mixed");
    EXPECT_EQ(seen[4].eyes, 0) << "another cylinder is no eye white";

    EXPECT_FALSE(readEyeTrace("frame,time\n", &seen, &error));
    EXPECT_FALSE(readEyeTrace(header + "0,0,editing,0,box,1,1\n", &seen, &error));
    EXPECT_NE(error.find("trace line 2"), std::string::npos) << error;
    // Frame numbers must rise by one, so going from 0 to 2 is refused.
    EXPECT_FALSE(readEyeTrace(header + "0,0,editing,,,,,,,,\n2,0,editing,,,,,,,,\n", &seen, &error));
    EXPECT_NE(error.find("frame 2 where frame 1 was due"), std::string::npos) << error;
}

}  // namespace
