#include "host/output/progress_bar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The line at each point of a run: the bar, the count, the time since the
// start and, while frames are left, the time they will take at the pace so far.
TEST(ProgressBar, ShowsTheTimeElapsedAndAnEstimateOfTheTimeLeft)
{
    const struct {
        long long done, total;
        double elapsed;
        const char* line;
    } cases[] = {
        {0, 764, 0.2, "[------------------------------] 0/764 frames, 0:00 elapsed"},
        {191, 764, 3.9, "[#######-----------------------] 191/764 frames, 0:03 elapsed, 0:11 left"},
        {382, 764, 75, "[###############---------------] 382/764 frames, 1:15 elapsed, 1:15 left"},
        {1, 4, 1800, "[#######-----------------------] 1/4 frames, 30:00 elapsed, 1:30:00 left"},
        {764, 764, 12.5, "[##############################] 764/764 frames, 0:12 elapsed"},
        {900, 764, 13, "[##############################] 764/764 frames, 0:13 elapsed"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProgressBar::line(c.done, c.total, c.elapsed), c.line) << c.done;
    }
    EXPECT_EQ(ProgressBar::duration(3723.9), "1:02:03");
    EXPECT_EQ(ProgressBar::duration(-1), "0:00");
}

// Drawn in place on its stream, timed by its clock: a redraw when the time
// shown changes even though the count's share does not, none when nothing
// shown changes, and the final line ended.
TEST(ProgressBar, RedrawsInPlaceWhenTheTimeOrTheCountChanges)
{
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    double now = 100;
    {
        ProgressBar bar(2000, out, [&now] { return now; });
        bar.update(1);
        now = 100.5;
        bar.update(1);  // nothing shown changed
        now = 101.2;
        bar.update(1);  // a second more
        now = 102;
        bar.finish();
    }
    std::rewind(out);
    std::string text;
    for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) {
        text += static_cast<char>(c);
    }
    std::fclose(out);
    EXPECT_EQ(text, "\rmodeler-host [------------------------------] 1/2000 frames, 0:00 elapsed, 0:00 left   "
                    "\rmodeler-host [------------------------------] 1/2000 frames, 0:01 elapsed, 39:58 left   "
                    "\rmodeler-host [##############################] 2000/2000 frames, 0:02 elapsed   \n");
}

}  // namespace
