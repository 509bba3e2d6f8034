// The watch of a rebuilt file, on real files in a temporary folder: a
// build that renames a new file over the old one and one that rewrites it
// in place are each one change, told once it has settled; other files in
// the folder are no change.

#include "host/file/file_watch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "tests/support/temp_dir.h"

namespace {

// Polls `watch` as the frames do until it tells a change, or gives up
// after a generous while; how often it told one on the way.
int changesUntilSettled(FileWatch& watch)
{
    int told = 0;
    for (int i = 0; i < 3000 && told == 0; ++i) {
        told += watch.settled() ? 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return told;
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

TEST(FileWatch, ARenameOverTheFileAndARewriteInPlaceAreEachOneSettledChange)
{
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    const std::string path = dir.file("libplugin.so");
    writeText(path, "first build");
    std::string error;
    const auto watch = FileWatch::start(path, &error, std::chrono::milliseconds(20));
    ASSERT_NE(watch, nullptr) << error;
    EXPECT_FALSE(watch->settled());

    writeText(dir.file("other.o"), "not the plug-in");
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_FALSE(watch->settled()) << "another file in the folder is no change";

    writeText(dir.file("libplugin.so.tmp"), "second build");
    ASSERT_EQ(std::rename(dir.file("libplugin.so.tmp").c_str(), path.c_str()), 0);
    EXPECT_EQ(changesUntilSettled(*watch), 1);
    EXPECT_FALSE(watch->settled()) << "told once";

    writeText(path, "third build, written where the second was");
    EXPECT_EQ(changesUntilSettled(*watch), 1);
    EXPECT_FALSE(watch->settled());
}

TEST(FileWatch, AFolderThatCannotBeWatchedIsNamed)
{
    std::string error;
    EXPECT_EQ(FileWatch::start("/nonexistent-folder/libplugin.so", &error), nullptr);
    EXPECT_NE(error.find("/nonexistent-folder"), std::string::npos) << error;
}

}  // namespace
