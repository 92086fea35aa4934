/*
 * Checks how VARIANT values are converted, copied and cleared. Small builders make the source
 * values, and two table-driven tests feed them to VariantChangeType and compare the result code
 * first, then the value. The remaining tests cover ownership of strings, references and conversion
 * onto the source itself. A source that owns a string has to be cleared or converted by the test
 * that built it.
 */
#include "com/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// The type tag is set before fill runs, so fill has to write just the union member that matches
// vt. The struct is returned as it is, and any string inside it then belongs to the caller.
VARIANT Of(VARTYPE vt, std::function<void(VARIANT&)> fill) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    fill(v);
    return v;
}
VARIANT I4(LONG x) {
    return Of(VT_I4, [&](VARIANT& v) { v.lVal = x; });
}
VARIANT R8(double x) {
    return Of(VT_R8, [&](VARIANT& v) { v.dblVal = x; });
}
// A null text gives a VT_BSTR whose pointer is null, which is a different case from a string
// without characters.
VARIANT Str(const char* text) {
    return Of(VT_BSTR, [&](VARIANT& v) { v.bstrVal = text ? SysAllocStringUtf8(text) : nullptr; });
}
// Automation's true is -1, all bits set, which is why the tables expect -1 when true becomes a
// number.
VARIANT Bool(bool b) {
    return Of(VT_BOOL, [&](VARIANT& v) { v.boolVal = b ? -1 : 0; });
}

// One table row; value is compared only when hr is S_OK.
struct Case {
    const char* what;
    VARIANT source;
    HRESULT hr;
    LONG value;
};

TEST(VariantTest, ConvertsToI4AsAutomationDoes) {
    // Halves round to the even neighbour, for reals and for text alike: 2.5 gives 2, 3.5 gives 4
    // and "-1.5" gives -2. A number outside the LONG range is an overflow, as 4294967295 is above
    // 2147483647, while text that is no number is a type mismatch.
    Case cases[] = {
        {"short", Of(VT_I2, [](VARIANT& v) { v.iVal = -5; }), S_OK, -5},
        {"half down to even", R8(2.5), S_OK, 2},
        {"half up to even", R8(3.5), S_OK, 4},
        {"negative half", R8(-2.5), S_OK, -2},
        {"text with blanks", Str(" 42 "), S_OK, 42},
        {"text with plus", Str("+7"), S_OK, 7},
        {"text with exponent", Str("1e3"), S_OK, 1000},
        {"text with fraction", Str("-1.5"), S_OK, -2},
        {"true", Bool(true), S_OK, -1},
        {"empty", Of(VT_EMPTY, [](VARIANT&) {}), S_OK, 0},
        {"word", Str("abc"), DISP_E_TYPEMISMATCH, 0},
        {"empty text", Str(""), DISP_E_TYPEMISMATCH, 0},
        {"null string", Str(nullptr), DISP_E_TYPEMISMATCH, 0},
        {"two signs", Str("+-3"), DISP_E_TYPEMISMATCH, 0},
        {"null", Of(VT_NULL, [](VARIANT&) {}), DISP_E_TYPEMISMATCH, 0},
        {"large unsigned", Of(VT_UI4, [](VARIANT& v) { v.ulVal = 0xFFFFFFFF; }), DISP_E_OVERFLOW,
         0},
        {"large real", R8(3e9), DISP_E_OVERFLOW, 0},
        {"not a number", R8(std::nan("")), DISP_E_OVERFLOW, 0},
        {"large text", Str("99999999999"), DISP_E_OVERFLOW, 0},
        {"smallest long long", Of(VT_I8, [](VARIANT& v) { v.llVal = INT64_MIN; }), DISP_E_OVERFLOW,
         0},
        {"an array", Of(0x2003, [](VARIANT&) {}), DISP_E_BADVARTYPE, 0},
    };
    for (Case& c : cases) {
        VARIANT out;
        VariantInit(&out);
        EXPECT_EQ(VariantChangeType(&out, &c.source, 0, VT_I4), c.hr) << c.what;
        if (c.hr == S_OK) {
            EXPECT_EQ(out.vt, VT_I4) << c.what;
            EXPECT_EQ(out.lVal, c.value) << c.what;
        } else {
            // A failed conversion must leave the destination as VariantInit set it.
            EXPECT_EQ(out.vt, VT_EMPTY) << c.what;
        }
        // Frees the string of a text row; out needs no clearing, since it ends as VT_I4 or
        // VT_EMPTY.
        VariantClear(&c.source);
    }
}

TEST(VariantTest, ConvertsToTextAndToBoolean) {
    struct TextCase {
        VARIANT source;
        VARTYPE vt;
        HRESULT hr;
        const char* text;   // for VT_BSTR
        VARIANT_BOOL flag;  // for VT_BOOL
    } cases[] = {
        {I4(-12), VT_BSTR, S_OK, "-12", 0},
        {Bool(true), VT_BSTR, S_OK, "True", 0},
        {R8(1.5), VT_BSTR, S_OK, "1.5", 0},
        {Of(VT_EMPTY, [](VARIANT&) {}), VT_BSTR, S_OK, "", 0},
        {Of(VT_NULL, [](VARIANT&) {}), VT_BSTR, DISP_E_TYPEMISMATCH, nullptr, 0},
        {Str("true"), VT_BOOL, S_OK, nullptr, -1},
        {Str(" FALSE"), VT_BOOL, S_OK, nullptr, 0},
        {Str("2"), VT_BOOL, S_OK, nullptr, -1},
        {Str("yes"), VT_BOOL, DISP_E_TYPEMISMATCH, nullptr, 0},
        {I4(0), VT_BOOL, S_OK, nullptr, 0},
        {I4(1), VT_UNKNOWN, DISP_E_TYPEMISMATCH, nullptr, 0},
    };
    for (auto& c : cases) {
        VARIANT out;
        VariantInit(&out);
        // The row's vt picks which expected column counts: text for VT_BSTR, flag for VT_BOOL.
        // Failing rows stop at the code.
        ASSERT_EQ(VariantChangeType(&out, &c.source, 0, c.vt), c.hr);
        if (c.hr == S_OK && c.vt == VT_BSTR) {
            ASSERT_NE(out.bstrVal, nullptr);
            EXPECT_EQ(Utf8FromBstr(out.bstrVal), c.text);
        }
        if (c.hr == S_OK && c.vt == VT_BOOL) {
            EXPECT_EQ(out.boolVal, c.flag);
        }
        VariantClear(&out);
        VariantClear(&c.source);
    }
}

TEST(VariantTest, KeepsANullStringNullAndCopiesDeeply) {
    VARIANT null_text = Str(nullptr), out;
    VariantInit(&out);
    ASSERT_EQ(VariantChangeType(&out, &null_text, 0, VT_BSTR), S_OK);
    EXPECT_EQ(out.vt, VT_BSTR);
    EXPECT_EQ(out.bstrVal, nullptr);

    VARIANT text = Str("clip");
    ASSERT_EQ(VariantCopy(&out, &text), S_OK);
    // Different pointers show that the copy has its own allocation, so it must still read "clip"
    // after the source is cleared.
    EXPECT_NE(out.bstrVal, text.bstrVal);
    EXPECT_EQ(Utf8FromBstr(out.bstrVal), "clip");
    VariantClear(&text);
    EXPECT_EQ(Utf8FromBstr(out.bstrVal), "clip");
    VariantClear(&out);
    EXPECT_EQ(out.vt, VT_EMPTY);
}

TEST(VariantTest, FollowsReferences) {
    LONG number = 17;
    // The variant borrows the address of number and owns nothing, so number must outlive it and no
    // clear is needed.
    VARIANT by_ref = Of(VT_I4 | VT_BYREF, [&](VARIANT& v) { v.byref = &number; });
    VARIANT out;
    VariantInit(&out);
    ASSERT_EQ(VariantChangeType(&out, &by_ref, 0, VT_BSTR), S_OK);
    EXPECT_EQ(Utf8FromBstr(out.bstrVal), "17");

    VARIANT inner = Str("9");
    VARIANT to_variant = Of(VT_VARIANT | VT_BYREF, [&](VARIANT& v) { v.pvarVal = &inner; });
    // One level is followed: to_variant leads to inner, whose text "9" becomes 9. The text "17"
    // left in out by the first conversion is replaced.
    ASSERT_EQ(VariantChangeType(&out, &to_variant, 0, VT_I4), S_OK);
    EXPECT_EQ(out.lVal, 9);

    // A reference to a reference, and a reference to nothing, are refused.
    VARIANT twice = Of(VT_VARIANT | VT_BYREF, [&](VARIANT& v) { v.pvarVal = &to_variant; });
    EXPECT_EQ(VariantChangeType(&out, &twice, 0, VT_I4), DISP_E_BADVARTYPE);
    VARIANT dangling = Of(VT_I4 | VT_BYREF, [](VARIANT& v) { v.byref = nullptr; });
    EXPECT_EQ(VariantChangeType(&out, &dangling, 0, VT_I4), DISP_E_BADVARTYPE);
    VariantClear(&inner);
}

TEST(VariantTest, ConvertsInPlace) {
    VARIANT v = Str("123");
    // Source and destination are the same variant, so the number has to be worked out before the
    // string is released. Afterwards v is a VT_I4 and owns nothing to clear.
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 123);
}

}  // namespace
