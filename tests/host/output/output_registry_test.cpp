// The registry of output kinds and the outputs' option rows are two lists
// of the same outputs: each kind has its option, and that option asks for
// that kind alone.

#include "host/output/output_registry.h"

#include <gtest/gtest.h>

#include <string>

#include "host/output/output_options.h"

namespace {

// Builds the option rows in each test, finds a kind's row by its option text, stores a path
// through that row into default settings and asks the kinds about the result. The lookup returns a
// pointer into the caller's rows, so they must outlive it, or null when no row has that name.
const OptionRow<OutputSettings>* rowNamed(const OptionRows<OutputSettings>& rows, const std::string& name)
{
    for (const OptionRow<OutputSettings>& row : rows) {
        if (row.name == name) {
            return &row;
        }
    }
    return nullptr;
}

TEST(OutputRegistry, EachKindIsAskedForByItsOwnOptionAlone)
{
    const OptionRows<OutputSettings> rows = outputOptionRows({"pictures", "recording"});
    // With no kinds the loop would check nothing and still pass.
    ASSERT_FALSE(outputKinds().empty());
    for (const OutputKind& kind : outputKinds()) {
        SCOPED_TRACE(kind.option);
        const OptionRow<OutputSettings>* row = rowNamed(rows, kind.option);
        ASSERT_NE(row, nullptr) << "no option row for the kind";
        EXPECT_TRUE(row->takesValue()) << "an output's option names its path";
        OutputSettings settings;
        std::string wants;
        ASSERT_TRUE(row->value.store(settings, "out.file", &wants)) << wants;
        for (const OutputKind& other : outputKinds()) {
            // Kinds are told apart by address, so true is expected only where the inner loop
            // reaches the outer loop's own kind.
            EXPECT_EQ(other.asked(settings), &other == &kind) << other.option;
        }
        // Were there a single kind, the loop above would accept one that always answers true;
        // untouched settings catch it.
        OutputSettings none;
        EXPECT_FALSE(kind.asked(none)) << "asked for by default";
    }
}

TEST(OutputRegistry, FramesNamesEveryPictureOutputAndActsWithAnyOfThem)
{
    const OptionRows<OutputSettings> rows = outputOptionRows({"pictures", "recording"});
    const OptionRow<OutputSettings>* frames = rowNamed(rows, "--frames");
    ASSERT_NE(frames, nullptr);
    ASSERT_EQ(frames->needs.size(), 1u);
    for (const OutputKind& kind : outputKinds()) {
        SCOPED_TRACE(kind.option);
        // A picture kind left out of the text fails here, and so does another kind named in it.
        EXPECT_EQ(frames->needs[0].why.find(kind.option) != std::string::npos, kind.picture);
        OutputSettings settings;
        std::string wants;
        ASSERT_TRUE(rowNamed(rows, kind.option)->value.store(settings, "out.file", &wants));
        EXPECT_EQ(frames->needs[0].met(settings), kind.picture);
    }
}

}  // namespace
