#include "com/bstr.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>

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

// Lengths whose byte count does not fit the 32-bit prefix are refused, with or without text.
TEST(BstrTest, RefusesLengthsBeyondItsPrefix) {
    const char16_t text[] = u"abc";
    for (UINT length : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
        EXPECT_EQ(SysAllocStringLen(text, length), nullptr) << length;
        EXPECT_EQ(SysAllocStringLen(nullptr, length), nullptr) << length;
    }
}

// A client without our headers frees a string as one C-allocator block that starts 4 bytes
// before the first character.
TEST(BstrTest, IsOneCAllocatorBlockBeforeItsCharacters) {
    BSTR s = SysAllocStringUtf8("clip");
    ASSERT_NE(s, nullptr);
    void* block = reinterpret_cast<char*>(s) - 4;
    EXPECT_GE(malloc_usable_size(block), 4u + 8u + 2u) << "prefix, characters and terminator";
    std::free(block);
}
