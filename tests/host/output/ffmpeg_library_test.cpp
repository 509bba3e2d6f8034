// The FFmpeg functions loaded by soname: the build's own libraries give
// every one, the very functions the headers declare; a library missing, or
// one without the functions, is named.

#include "host/output/ffmpeg_library.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FfmpegLibrary, TheBuildsLibrariesGiveTheFunctionsTheHeadersDeclare)
{
    const FfmpegLibrary& loaded = ffmpeg();
    ASSERT_TRUE(loaded.loaded()) << loaded.error();
    EXPECT_EQ(&loaded, &ffmpeg()) << "loaded once";
    // This program links the libraries too: the same functions, from each.
    EXPECT_EQ(loaded.avcodec_open2, &::avcodec_open2);
    EXPECT_EQ(loaded.avformat_write_header, &::avformat_write_header);
    EXPECT_EQ(loaded.av_frame_alloc, &::av_frame_alloc);
    EXPECT_EQ(loaded.sws_scale, &::sws_scale);
}

TEST(FfmpegLibrary, WhatCannotBeLoadedIsNamed)
{
    const FfmpegLibrary::Sonames built = FfmpegLibrary::builtAgainst();
    struct Case {
        FfmpegLibrary::Library library;
        std::string soname;  // in place of the built one
        std::string error;   // how the message starts
    };
    const Case cases[] = {
        {FfmpegLibrary::kAvcodec, "libavcodec.so.0.none",
         "cannot load libavcodec.so.0.none: cannot open shared object file"},
        {FfmpegLibrary::kSwscale, "libswscale.so.0.none",
         "cannot load libswscale.so.0.none: cannot open shared object file"},
        // A library that loads but lacks the functions asked of it: the
        // first libavcodec function in the table is missing.
        {FfmpegLibrary::kAvcodec, built[FfmpegLibrary::kAvutil],
         built[FfmpegLibrary::kAvutil] + " has no avcodec_alloc_context3"},
        {FfmpegLibrary::kSwscale, built[FfmpegLibrary::kAvutil],
         built[FfmpegLibrary::kAvutil] + " has no sws_freeContext"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soname + " for library " + std::to_string(c.library));
        FfmpegLibrary::Sonames sonames = built;
        sonames[c.library] = c.soname;
        const FfmpegLibrary library(sonames);
        EXPECT_FALSE(library.loaded());
        EXPECT_EQ(library.error().substr(0, c.error.size()), c.error) << library.error();
    }
}

}  // namespace
