#pragma once
// The wedge sheet from the variations' tiles: after a local run, and after a
// run elsewhere (`--wedge-gather DIR --wedge-sheet FILE`, from DIR's manifest).

#include <string>

#include "host/wedge/wedge_manifest.h"

// Reads every tile the manifest names and writes the sheet: a PNG, or an
// animation (wedge_animation.h). False with `error` naming every tile that
// is missing or unreadable.
bool writeWedgeSheet(const WedgeManifest& manifest, const std::string& sheetPath, std::string* error);

// The same, the manifest read from `folder`.
bool gatherWedge(const std::string& folder, const std::string& sheetPath, std::string* error);
