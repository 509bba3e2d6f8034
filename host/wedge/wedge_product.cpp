/*
 * Turns a list of axes into their cross product. The axes are checked and the combinations counted
 * before the wedge is touched, so a failed call leaves its old content in place. Each variation is
 * then decoded from its index alone, which gives the order the grid's columns and rows rely on.
 */
#include "host/wedge/wedge_product.h"

#include <set>

#include "host/text/number_text.h"
#include "host/text/quoted_text.h"
#include "host/wedge/variation_name.h"

namespace {

bool checkAxes(const std::vector<WedgeAxis>& axes, long long* count, std::string* error)
{
    if (axes.empty()) {
        *error = "a wedge needs at least one --wedge LABEL=VALUES";
        return false;
    }
    std::set<std::string> labels;
    *count = 1;
    for (const WedgeAxis& axis : axes) {
        if (!labels.insert(axis.label).second) {
            *error = "--wedge names the slider " + shownQuoted(axis.label) + " twice; give its values in one";
            return false;
        }
        *count *= static_cast<long long>(axis.values.size());
        // Tested after each factor, so the running product stops growing once past the limit. An
        // empty axis listed after that point is therefore reported as too many variations, not as
        // an empty wedge.
        if (*count > kMaxWedgeVariations) {
            break;  // said below; the product of the rest could overflow
        }
    }
    if (*count == 0) {
        *error = "the wedge is empty: an axis has no value";
        return false;
    }
    if (*count > kMaxWedgeVariations) {
        *error = "the wedge makes more than " + std::to_string(kMaxWedgeVariations) +
                 " variations, the most one wedge runs; split it into several";
        return false;
    }
    return true;
}

Variation variationAt(const std::vector<WedgeAxis>& axes, long long index)
{
    Variation variation;
    std::string name;
    for (const WedgeAxis& axis : axes) {
        const long long size = static_cast<long long>(axis.values.size());
        const double value = axis.values[static_cast<std::size_t>(index % size)];
        // The index is read as a mixed-radix number with the first axis as its lowest digit. With
        // axes of 3 and 2 values, index 4 gives 4 % 3 = 1, then 4 / 3 = 1: the second value of
        // both.
        index /= size;
        variation.settings.push_back({axis.label, value, numberText(value)});
        name += (name.empty() ? "" : ",") + axis.label + "=" + numberText(value);
    }
    variation.name = fileSafeName(name);
    return variation;
}

}  // namespace

bool wedgeProduct(const std::vector<WedgeAxis>& axes, Wedge* wedge, std::string* error)
{
    long long count = 0;
    if (!checkAxes(axes, &count, error)) {
        return false;
    }
    wedge->variations.clear();
    // Distinct values read back exactly, so no two variations share a name.
    for (long long k = 0; k < count; ++k) {
        wedge->variations.push_back(variationAt(axes, k));
    }
    // checkAxes refused empty axes, so the divisor is at least 1 and divides the count exactly:
    // axes of 3, 2 and 2 values give 3 columns and 4 rows.
    wedge->columns = static_cast<int>(axes[0].values.size());
    wedge->rows = static_cast<int>(count / wedge->columns);
    return true;
}

std::string variationText(const Variation& variation)
{
    std::string text;
    for (const SliderSetting& setting : variation.settings) {
        text += (text.empty() ? "" : " ") + setting.label + "=" + setting.text;
    }
    return text;
}
