#include "host/output/gif_writer.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/temp_dir.h"

namespace {

Image filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = 255;
        }
    }
    return image;
}

struct DecodedGif {
    GifFileType* gif = nullptr;
    ~DecodedGif()
    {
        int error = 0;
        if (gif != nullptr) {
            DGifCloseFile(gif, &error);
        }
    }
};

TEST(GifWriter, WritesEveryFrameWithItsColoursAndCarriesDelayRounding)
{
    ScopedTempDir dir{ScopedTempDir::Enter::No};
    std::string error;
    auto writer = GifWriter::open(dir.file("a.gif"), 32, 24, &error);
    ASSERT_NE(writer, nullptr) << error;
    Image picture = filled(32, 24, 200, 40, 180);
    // The left half a second colour.
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 16; ++x) {
            std::uint8_t* p = picture.pixel(x, y);
            p[0] = 60;
            p[1] = 200;
            p[2] = 220;
        }
    }
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(writer->addFrame(picture, 1.0 / 60.0, &error)) << error;
    }
    EXPECT_FALSE(writer->addFrame(filled(8, 8, 0, 0, 0), 0.1, &error)) << "frame of the wrong size";
    ASSERT_TRUE(writer->close(&error)) << error;

    DecodedGif decoded;
    int code = 0;
    decoded.gif = DGifOpenFileName(dir.file("a.gif").c_str(), &code);
    ASSERT_NE(decoded.gif, nullptr) << GifErrorString(code);
    ASSERT_EQ(DGifSlurp(decoded.gif), GIF_OK);
    ASSERT_EQ(decoded.gif->ImageCount, 6);
    int totalCs = 0;
    for (int i = 0; i < decoded.gif->ImageCount; ++i) {
        GraphicsControlBlock control{};
        ASSERT_EQ(DGifSavedExtensionToGCB(decoded.gif, i, &control), GIF_OK);
        totalCs += control.DelayTime;
        EXPECT_GE(control.DelayTime, 1);
        EXPECT_LE(control.DelayTime, 2);
    }
    EXPECT_EQ(totalCs, 10) << "six 1/60 s frames last 0.1 s in all";

    const SavedImage& frame = decoded.gif->SavedImages[5];
    const ColorMapObject* map = frame.ImageDesc.ColorMap != nullptr ? frame.ImageDesc.ColorMap
                                                                    : decoded.gif->SColorMap;
    ASSERT_NE(map, nullptr);
    const auto colourAt = [&](int x, int y) { return map->Colors[frame.RasterBits[y * 32 + x]]; };
    const GifColorType right = colourAt(30, 12);
    const GifColorType left = colourAt(2, 2);
    EXPECT_NEAR(right.Red, 200, 8);
    EXPECT_NEAR(right.Green, 40, 8);
    EXPECT_NEAR(right.Blue, 180, 8);
    EXPECT_NEAR(left.Red, 60, 8);
    EXPECT_NEAR(left.Green, 200, 8);
    EXPECT_NEAR(left.Blue, 220, 8);
}

TEST(GifWriter, SaysWhenTheFileCannotBeCreated)
{
    std::string error;
    EXPECT_EQ(GifWriter::open("/nonexistent-dir/a.gif", 8, 8, &error), nullptr);
    EXPECT_NE(error.find("cannot create /nonexistent-dir/a.gif"), std::string::npos) << error;
}

}  // namespace
