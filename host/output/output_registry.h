#pragma once
// Every kind of output a run can write, one row each, in the order their
// "wrote" lines come: the one list RunOutputs goes through.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/output/frame_output.h"
#include "host/output/output_options.h"

// Where the outputs go: paths are taken from `start`, the folder the host
// started in; "--trace -" writes `standardOutput`.
struct OutputPlace {
    std::string start;
    int standardOutput = 1;

    std::string fromStart(const std::string& path) const;
};

struct OutputKind {
    const char* option;  // "--gif"
    bool picture;        // it keeps pictures, so --frames acts on it
    std::function<bool(const OutputSettings&)> asked;
    std::function<std::unique_ptr<FrameOutput>(const OutputSettings&, const OutputPlace&)> make;
};

const std::vector<OutputKind>& outputKinds();
