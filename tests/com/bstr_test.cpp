#include "com/bstr.h"

#include <gtest/gtest.h>

TEST(BstrTest, KeepsNullApartFromEmpty) {
    Bstr empty("");
    EXPECT_FALSE(empty.IsNull());
    EXPECT_EQ(SysStringLen(empty.Get()), 0u);
    EXPECT_EQ(empty.Get()[0], u'\0');
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
}

TEST(BstrTest, StoresByteLengthBeforeTheCharacters) {
    Bstr s = Bstr::Adopt(SysAllocStringLen(u"a\0b", 3));
    EXPECT_EQ(SysStringLen(s.Get()), 3u);
    EXPECT_EQ(SysStringByteLen(s.Get()), 6u);
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(s.Get())[-1], 6u);
    EXPECT_EQ(s.Get()[3], u'\0');
}

TEST(BstrTest, ConvertsUtf8BothWays) {
    for (const char* text : {"plain",
                             "Gr\xC3\xBC\xC3\x9F"
                             "e",
                             "\xF0\x9F\x8E\xAC clip", ""}) {
        Bstr s(text);
        EXPECT_EQ(s.Utf8(), text);
    }
    EXPECT_EQ(Bstr("\xF0\x9F\x8E\xAC").Get()[0], 0xD83C);  // a surrogate pair
}
