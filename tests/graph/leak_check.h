// A check, at the end of a test program, that every object of the media library was released.
// CTest runs each test case as its own program, so this checks each case.
#pragma once

#include <gtest/gtest.h>

#include "com/types.h"

/// The media library's own answer: S_OK when none of its objects is alive any more.
extern "C" HRESULT DllCanUnloadNow();

namespace graph_test {

class NoObjectLeftBehind : public ::testing::Environment {
public:
    void TearDown() override { EXPECT_EQ(DllCanUnloadNow(), S_OK) << "media objects still alive"; }
};

}  // namespace graph_test
