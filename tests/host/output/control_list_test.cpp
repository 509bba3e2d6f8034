#include "host/output/control_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

// A label is the plug-in's: a line end in it must not start a line of its
// own, nor an escape sequence reach the terminal.
TEST(ControlList, ShowsEveryLabelOnItsOwnLineWithNothingRaw)
{
    ControlPanel panel;
    ASSERT_TRUE(panel.addSlider(1, "two\nlines\x1b[31m red", 0, 1, 0.5f, 0));
    ASSERT_TRUE(panel.addButton(2, "say \"hi\" \\"));
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    std::FILE* out = std::fopen(dir.file("list.txt").c_str(), "w");
    ASSERT_NE(out, nullptr);
    writeControlList(out, panel, "model\r", "0.5 (declared)");
    ASSERT_EQ(std::fclose(out), 0);
    EXPECT_EQ(readTextFile(dir.file("list.txt")), "model \"model\\x0D\": 1 sliders, 1 buttons\n"
                                                  "slider 1 \"two\\x0Alines\\x1B[31m red\" 0..1 step 0.5 initial 0\n"
                                                  "button 2 \"say \\\"hi\\\" \\\\\"\n"
                                                  "boundary version: 0.5 (declared)\n");
}

}  // namespace
