/*
 * Checks that listedText puts commas between items and "and" before the last, and gives an empty
 * text for none.
 */
#include "host/text/listed_text.h"

#include <gtest/gtest.h>

namespace {

TEST(ListedText, JoinsAsASentenceDoes)
{
    EXPECT_EQ(listedText({}), "");
    EXPECT_EQ(listedText({"a.gif"}), "a.gif");
    EXPECT_EQ(listedText({"a.gif", "t.csv"}), "a.gif and t.csv");
    EXPECT_EQ(listedText({"a.gif", "t.csv", "r.session"}), "a.gif, t.csv and r.session");
}

}  // namespace
