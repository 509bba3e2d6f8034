/*
 * Holds the wording the outputs share for their closing messages.
 */
#include "host/output/frame_output.h"

#include "host/text/counted_noun.h"

const char kLeftIncomplete[] = " (left incomplete)";

std::string framesCounted(long long frames) { return " (" + countedNoun(frames, "frame") + ")"; }
