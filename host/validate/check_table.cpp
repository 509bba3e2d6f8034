/*
 * Calls the seven family functions once, on first use, and joins their checks into one list that
 * lives until the program ends; the order of the functions here is the order of the list.
 */
#include "host/validate/check_families.h"

const std::vector<ValidationCheck>& allChecks()
{
    static const std::vector<ValidationCheck> checks = [] {
        std::vector<ValidationCheck> all;
        for (auto family : {libraryChecks, lifecycleChecks, drawingChecks, determinismChecks, robustnessChecks,
                            budgetChecks, fileChecks}) {
            for (const ValidationCheck& check : family()) {
                all.push_back(check);
            }
        }
        return all;
    }();
    return checks;
}
