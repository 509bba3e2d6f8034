#pragma once
// The built-in demo session, shared by `make demo`, the golden-run test and
// the benchmark, so that the README's picture shows exactly what is tested.

// The session text, in the session language.
const char* demoSessionText();
