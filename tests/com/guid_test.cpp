/*
 * Checks that GUID text survives parsing and printing, and that malformed text gives no value.
 */
#include "com/guid.h"

#include <gtest/gtest.h>

TEST(GuidTest, RoundTripsThroughBraceText) {
    constexpr GUID video = MakeGuid("{73646976-0000-0010-8000-00aa00389b71}");
    // Lower-case digits are accepted, but printing gives upper case.
    EXPECT_EQ(GuidToString(video), "{73646976-0000-0010-8000-00AA00389B71}");
    EXPECT_EQ(ParseGuid(GuidToString(video)), video);
}

TEST(GuidTest, RefusesMalformedText) {
    // Covers empty text, a missing digit, a wrong separator, a non-hex letter and a missing
    // closing brace.
    for (const char* text :
         {"", "{73646976-0000-0010-8000-00AA00389B7}", "73646976+0000-0010-8000-00AA00389B71",
          "{7364697G-0000-0010-8000-00AA00389B71}", "{73646976-0000-0010-8000-00AA00389B71"}) {
        EXPECT_FALSE(ParseGuid(text).has_value()) << text;
    }
}
