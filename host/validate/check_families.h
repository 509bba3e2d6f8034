#pragma once
// The checks, family by family, each family in a file of its own; the
// validator runs them in this order (check_table.cpp).

#include <vector>

#include "host/validate/validation_check.h"

std::vector<ValidationCheck> libraryChecks();
std::vector<ValidationCheck> lifecycleChecks();
std::vector<ValidationCheck> drawingChecks();
std::vector<ValidationCheck> determinismChecks();
std::vector<ValidationCheck> robustnessChecks();
std::vector<ValidationCheck> budgetChecks();
std::vector<ValidationCheck> fileChecks();

// Every check, in the order above.
const std::vector<ValidationCheck>& allChecks();
