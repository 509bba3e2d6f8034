#pragma once
// Where each of modeler-host's own GL functions (scripts/gl-forwarders) goes
// on to: the GL library's function of that name, the next one after the
// executable's in the process's lookup order (libOpenGL.so.0, which the
// host links), else libGL.so.1's, which also has the GL 1.x imaging and
// ARB functions a plug-in linked against it may call. A name neither has
// ends the process with a line naming it, as the loader would have.
void* nextGlFunction(const char* name);
