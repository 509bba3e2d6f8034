/*
 * Exactly 1 is singular; 0 and negative counts take the s.
 */
#include "host/text/counted_noun.h"

std::string countedNoun(long long count, const std::string& noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}
