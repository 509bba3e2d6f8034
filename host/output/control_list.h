#pragma once
// --list-controls: the model's name and every control the plug-in
// registered, one line each, in the order registered; then the boundary
// version it declares (`boundaryVersion`, "0.5 (declared)", say).

#include <cstdio>
#include <string>

#include "host/controls/control_panel.h"

void writeControlList(std::FILE* out, const ControlPanel& panel, const std::string& modelName,
                      const std::string& boundaryVersion);
