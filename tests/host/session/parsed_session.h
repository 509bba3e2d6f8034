#pragma once
// A session parsed from its text as the tests write it, named "t"; a text
// that does not parse fails the test that gave it.

#include <gtest/gtest.h>

#include <string>

#include "host/session/session_parser.h"

inline Session parsed(const std::string& text)
{
    Session session;
    std::string error;
    EXPECT_TRUE(parseSession(text, "t", &session, &error)) << error;
    return session;
}
