#pragma once
// A GoogleTest fixture with a real headless OpenGL context (EGL surfaceless on
// Mesa's software renderer) current for the whole test. The context is made
// once per test binary and reused.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/gl/headless_context.h"

class GlTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    void SetUp() override;

    // The framebuffer as RGBA rows, top row first.
    std::vector<std::uint8_t> pixels() const;

    // Reads the current modelview matrix.
    static std::vector<float> modelview();

    static HeadlessContext* context();
};
