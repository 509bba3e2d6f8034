// The animation tests' main.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// The leak checker of Debian 12's sanitizer runtime can record a garbage
// dynamic-TLS range for a library that Mesa's driver loads, and then crash
// while scanning it, depending on nothing but memory layout. Tracking
// dynamic TLS only adds roots, so without it a leak is never missed; Mesa's
// own thread-local allocations are reachable from elsewhere too.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
