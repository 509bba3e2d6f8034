#pragma once
// A variation's own command line: the wedge's command line without its
// wedge options (as the host hands it over), every `{wedge}` replaced by the
// variation's name, and a `--set LABEL=VALUE` per slider of the variation.
// Each variation is then a plain run of the host.

#include <string>
#include <vector>

#include "host/wedge/wedge_product.h"

std::vector<std::string> variationCommand(const std::vector<std::string>& base, const Variation& variation);
