// Not a test: the program whose precompiled GoogleTest header every test
// program reuses (tests/CMakeLists.txt). An executable, so the header is
// built with a test program's flags.
int main() { return 0; }
