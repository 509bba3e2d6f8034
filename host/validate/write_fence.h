#pragma once
// Writes outside the check's folders refused by the kernel, where it
// allows (Landlock): what the file call watch cannot see (a raw system
// call) cannot reach the user's files either.

#include <string>

// Restricts this process and its children, for good, to writing beneath
// `folder` (and to the devices every program writes to). The line the
// files check reports: how the writes are fenced, or why they are not.
std::string fenceWritesTo(const std::string& folder);
// That line, once fenceWritesTo has run; else that nothing is fenced.
const std::string& writeFence();
