/*
 * Checks that countedNoun leaves the noun bare for exactly 1 and adds an "s" otherwise, including
 * for 0, -1 and a count beyond 32 bits.
 */
#include "host/text/counted_noun.h"

#include <gtest/gtest.h>

namespace {

TEST(CountedNoun, IsSingularForOneOnly)
{
    const struct {
        long long count;
        const char* noun;
        const char* text;
    } cases[] = {
        {0, "frame", "0 frames"}, {1, "frame", "1 frame"},    {2, "frame", "2 frames"},
        {1, "call", "1 call"},    {-1, "frame", "-1 frames"}, {10000000000LL, "frame", "10000000000 frames"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(countedNoun(c.count, c.noun), c.text);
    }
}

}  // namespace
