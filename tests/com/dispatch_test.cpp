/*
 * Drives a Calc purely through IDispatch, as a late-bound client would: names become DISPIDs,
 * arguments travel in a DISPPARAMS, and Invoke converts them and calls the typed method. The cases
 * cover conversion, result codes, refused calls, named arguments and the type information. Each
 * test gets a fresh object from the fixture. Arguments stay the property of the caller, and the
 * result is written without looking at what was there, so the tests clear both themselves.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "calc.h"
#include "com/com_ptr.h"

namespace {

// The platform's own ITypeInfo, whose layout ours does not follow.
constexpr IID kPlatformTypeInfoIid = MakeGuid("00020401-0000-0000-C000-000000000046");

class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Calc::Create(nullptr, IDispatch::iid, calc_.PutVoid()), S_OK);
    }

    // Invokes with `args` given in declaration order.
    HRESULT Call(DISPID id, std::vector<VARIANT> args, VARIANT* result, UINT* arg_err = nullptr,
                 WORD flags = DISPATCH_METHOD) {
        // Invoke expects the last parameter first. For Divide, {84, 2} becomes rgvarg {2, 84},
        // with b at index 0.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPPARAMS params{reversed.data(), nullptr, static_cast<uint32_t>(reversed.size()), 0};
        HRESULT hr = calc_->Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, arg_err);
        // The reversed vector is a bitwise copy that shares strings with args, so just one of the
        // two may be cleared. Callers hand ownership of their arguments to this helper.
        for (VARIANT& v : reversed) VariantClear(&v);
        return hr;
    }

    ComPtr<IDispatch> calc_;
};

VARIANT I4(LONG x) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = x;
    return v;
}

// A null pointer gives a VT_BSTR holding a null string, which is distinct from an empty one.
VARIANT Text(const char* s) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = s ? SysAllocStringUtf8(s) : nullptr;
    return v;
}

// An object that tells how many references it has.
class Held final : public RefCounted<IUnknown> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return QueryOne(riid, ppv, IID_IUnknown);
    }
    // The pair leaves the count as it was and returns it.
    ULONG Count() {
        AddRef();
        return Release();
    }
};

TEST_F(DispatchTest, InvokeConvertsArgumentsAsDeclared) {
    Variant result;
    // The text "40" is converted to a LONG because Sum declares one, then 40 + 2 gives 42.
    ASSERT_EQ(Call(1, {Text("40"), I4(2)}, result.Get()), S_OK);
    EXPECT_EQ(result->vt, VT_I4);
    EXPECT_EQ(result->lVal, 42);

    ASSERT_EQ(Call(2, {I4(-3)}, result.Get()), S_OK);
    EXPECT_EQ(result->vt, VT_BSTR);
    EXPECT_EQ(Utf8FromBstr(result->bstrVal), "-3");
    VariantClear(result.Get());  // the result is out only: the next call writes over it

    // "True" becomes a true VARIANT_BOOL, which Negate turns into VARIANT_FALSE.
    ASSERT_EQ(Call(3, {Text("True")}, result.Get()), S_OK);
    EXPECT_EQ(result->boolVal, VARIANT_FALSE);

    VARIANT none;
    VariantInit(&none);
    // A null object of type VT_DISPATCH must be accepted where the method takes an IUnknown
    // pointer, and must arrive as null.
    none.vt = VT_DISPATCH;
    none.pdispVal = nullptr;
    ASSERT_EQ(Call(4, {none}, result.Get()), S_OK);
    EXPECT_EQ(result->boolVal, VARIANT_TRUE);

    // The enum travels as a plain VT_I4 in both directions.
    ASSERT_EQ(Call(5, {I4(ShadeLight)}, result.Get()), S_OK);
    EXPECT_EQ(result->lVal, ShadeDark);
}

TEST_F(DispatchTest, InvokePassesTheMethodsOwnResultCode) {
    Variant result;
    EXPECT_EQ(Call(9, {}, result.Get()), S_FALSE);
    EXPECT_EQ(result->vt, VT_EMPTY);
    // A caller that wants no result may pass null; the method still runs, which is why two touches
    // are counted below.
    EXPECT_EQ(Call(9, {}, nullptr), S_FALSE);
    LONG touches = 0;
    calc_.As<ICounter>(ICounter::iid)->Touches(&touches);
    EXPECT_EQ(touches, 2);
}

TEST_F(DispatchTest, InvokeRefusesBadCalls) {
    Variant result;
    UINT arg_err = 99;
    // The text is the second parameter, but reversal puts it at index 0 of rgvarg, and that is the
    // index reported.
    EXPECT_EQ(Call(1, {I4(1), Text("x")}, result.Get(), &arg_err), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(arg_err, 0u) << "rgvarg index of the second parameter";
    // Sum takes two arguments from a dispatch caller: its pResult is delivered through the result
    // and is not counted, so both one and three are refused.
    EXPECT_EQ(Call(1, {I4(1)}, result.Get()), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(1, {I4(1), I4(2), I4(3)}, result.Get()), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(77, {}, result.Get()), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Call(1, {I4(1), I4(2)}, result.Get(), nullptr, DISPATCH_PROPERTYPUT),
              DISP_E_MEMBERNOTFOUND);
    // 9999999999 is a valid number but exceeds the LONG maximum of 2147483647, so the code is
    // overflow and not type mismatch.
    EXPECT_EQ(Call(1, {Text("9999999999"), I4(2)}, result.Get()), DISP_E_OVERFLOW);

    VARIANT arg = I4(1);
    // Claims one named argument while the array of names is null.
    DISPPARAMS names_missing{&arg, nullptr, 1, 1};
    EXPECT_EQ(
        calc_->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &names_missing, nullptr, nullptr, nullptr),
        E_INVALIDARG);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // The riid parameter is reserved and must be IID_NULL, even when the interface named is the
    // right one.
    EXPECT_EQ(calc_->Invoke(9, ICalc::iid, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);
    EXPECT_EQ(calc_->Invoke(9, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
              E_INVALIDARG);
}

// The result is out only: Invoke writes it when the call succeeds and never frees what the
// caller had there, so a result that was never initialised is safe.
TEST_F(DispatchTest, InvokeWritesTheResultOnlyWhenTheCallSucceeds) {
    ComPtr<Held> held = ComPtr<Held>::Adopt(new Held);
    VARIANT result;
    std::memset(&result, 0xA5, sizeof result);
    result.vt = VT_UNKNOWN;  // stale bytes that look like a reference
    result.punkVal = held.Get();
    // Gives the stale variant a reference of its own. With the one in held the count is 2, and it
    // would fall to 1 if Invoke cleared the old result.
    held->AddRef();
    // A byte copy, so that memcmp also catches a change in the padding or unused fields.
    const VARIANT stale = result;

    EXPECT_EQ(Call(6, {I4(84), I4(0)}, &result), E_INVALIDARG) << "the method fails";
    EXPECT_EQ(std::memcmp(&result, &stale, sizeof result), 0) << "a failed call writes nothing";
    EXPECT_EQ(Call(6, {Text("x"), I4(2)}, &result), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(std::memcmp(&result, &stale, sizeof result), 0) << "a refused call writes nothing";
    EXPECT_EQ(held->Count(), 2u) << "the stale reference was not released";

    ASSERT_EQ(Call(6, {I4(84), I4(2)}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 42);
    EXPECT_EQ(held->Count(), 2u) << "the stale reference was not released";
    // Gives back the reference taken for the stale variant by hand, since the result was
    // overwritten with 42 and no longer points to the object.
    held->Release();

    // Fills the variant with junk again, so VT_EMPTY can only come from Invoke.
    std::memset(&result, 0xA5, sizeof result);
    EXPECT_EQ(Call(9, {}, &result), S_FALSE);
    EXPECT_EQ(result.vt, VT_EMPTY) << "a method without a value gives an empty result";
}

// Named arguments come first in rgvarg, in the order of rgdispidNamedArgs; the positional
// ones follow, last parameter first. A name's DISPID is its parameter's position.
TEST_F(DispatchTest, InvokeTakesNamedArguments) {
    OLECHAR divide[] = u"Divide", a[] = u"A", b[] = u"b";
    // The method name comes first and its parameters follow in whatever order the caller likes.
    // "A" also shows that case is ignored.
    LPOLESTR names[] = {divide, b, a};
    DISPID ids[3] = {};
    ASSERT_EQ(calc_->GetIDsOfNames(IID_NULL, names, 3, 0, ids), S_OK);
    // Positions count from 0 in the declaration, so id_a is 0 and id_b is 1, although b was asked
    // for first.
    const DISPID id_b = ids[1], id_a = ids[2];
    // In the first row the name takes rgvarg[0], so b is 2, and the remaining 84 fills a: 84 / 2 =
    // 42. Swapped operands would give 2 / 84 = 0, so the quotient proves the binding. Position 2
    // is pResult, which a caller may not name.
    struct Case {
        const char* what;
        std::vector<VARIANT> rgvarg;
        std::vector<DISPID> named;
        HRESULT hr;
        UINT arg_err;  ///< for a refused argument: its place in rgvarg
    } cases[] = {
        {"a by position, b by name", {I4(2), I4(84)}, {id_b}, S_OK, 0},
        {"both by name, b first", {I4(2), I4(84)}, {id_b, id_a}, S_OK, 0},
        {"both by name, a first", {I4(84), I4(2)}, {id_a, id_b}, S_OK, 0},
        {"a by position and by name", {I4(2), I4(84)}, {id_a}, DISP_E_PARAMNOTFOUND, 0},
        {"b named twice", {I4(2), I4(2)}, {id_b, id_b}, DISP_E_PARAMNOTFOUND, 1},
        {"the result named", {I4(2), I4(84)}, {2}, DISP_E_PARAMNOTFOUND, 0},
        {"no such parameter", {I4(2), I4(84)}, {7}, DISP_E_PARAMNOTFOUND, 0},
        {"a property value", {I4(2), I4(84)}, {DISPID_PROPERTYPUT}, DISP_E_PARAMNOTFOUND, 0},
        {"a named text that is no number", {Text("x"), I4(84)}, {id_b}, DISP_E_TYPEMISMATCH, 0},
        {"b by name only", {I4(2)}, {id_b}, DISP_E_BADPARAMCOUNT, 99},
        {"more names than arguments", {I4(2)}, {id_b, id_a}, E_INVALIDARG, 99},
    };
    for (Case& c : cases) {
        DISPPARAMS params{c.rgvarg.data(), c.named.data(), static_cast<uint32_t>(c.rgvarg.size()),
                          static_cast<uint32_t>(c.named.size())};
        Variant result;
        // 99 marks "not written": rows that fail before a particular argument is examined expect
        // it to be still there.
        UINT arg_err = 99;
        EXPECT_EQ(calc_->Invoke(ids[0], IID_NULL, 0, DISPATCH_METHOD, &params, result.Get(),
                                nullptr, &arg_err),
                  c.hr)
            << c.what;
        if (c.hr == S_OK) {
            EXPECT_EQ(result->lVal, 42) << c.what;
        } else {
            EXPECT_EQ(arg_err, c.arg_err) << c.what;
        }
        // The rows own their arguments, including the text one, whether or not the call succeeded.
        for (VARIANT& v : c.rgvarg) VariantClear(&v);
    }
}

// A string whose length prefix claims 2^31 characters or more is refused, not copied.
TEST_F(DispatchTest, InvokeRefusesAStringWithAnImpossibleLength) {
    for (uint32_t claimed : {0xFFFFFFFEu, 0xFFFFFFFFu}) {
        // Imitates a BSTR in memory: a 32-bit byte count directly followed by the characters. The
        // block lives on the stack, so the variant pointing into it must not be cleared.
        struct {
            uint32_t bytes;
            char16_t chars[4];
        } block{claimed, u"abc"};
        VARIANT arg;
        VariantInit(&arg);
        arg.vt = VT_BSTR;
        arg.bstrVal = block.chars;
        DISPPARAMS params{&arg, nullptr, 1, 0};
        Variant result;
        UINT arg_err = 99;
        EXPECT_EQ(calc_->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &params, result.Get(), nullptr,
                                &arg_err),
                  E_OUTOFMEMORY)
            << claimed;
        // The refusal happens while the argument is converted, so its index is reported and Echo's
        // result is not delivered.
        EXPECT_EQ(arg_err, 0u);
        EXPECT_EQ(result->vt, VT_EMPTY);
    }
}

TEST_F(DispatchTest, NamesMapToDispidsIgnoringCase) {
    // Writable arrays, because LPOLESTR points to non-const characters.
    OLECHAR sum[] = u"sUM", b[] = u"B", unknown[] = u"Product";
    LPOLESTR names[] = {sum, b};
    DISPID ids[2] = {};
    ASSERT_EQ(calc_->GetIDsOfNames(IID_NULL, names, 2, 0, ids), S_OK);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 1) << "parameter b is the second";

    LPOLESTR missing[] = {unknown};
    EXPECT_EQ(calc_->GetIDsOfNames(IID_NULL, missing, 1, 0, ids), DISP_E_UNKNOWNNAME);
    // The entry for an unknown name is overwritten, so the 1 left by the lookup above does not
    // survive.
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);
}

TEST_F(DispatchTest, TypeInformationDescribesTheInterface) {
    UINT count = 0;
    ASSERT_EQ(calc_->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    ComPtr<ITypeInfo> info;
    // There is one type information, at index 0; index 1 is already out of range.
    EXPECT_EQ(calc_->GetTypeInfo(1, 0, info.Put()), DISP_E_BADINDEX);
    ASSERT_EQ(calc_->GetTypeInfo(0, 0, info.Put()), S_OK);
    GUID guid{};
    info->GetGuid(&guid);
    EXPECT_EQ(guid, ICalc::iid);
    Bstr name, help;
    // The member is looked up by DISPID, not by table index: 2 is Echo.
    ASSERT_EQ(info->GetDocumentation(2, name.Put(), help.Put()), S_OK);
    EXPECT_EQ(name.Utf8(), "Echo");
    EXPECT_EQ(help.Utf8(), "method Echo");
    EXPECT_EQ(info->GetDocumentation(42, name.Put(), nullptr), TYPE_E_ELEMENTNOTFOUND);

    // Our type information is laid out as our own interface, not as the platform's.
    ComPtr<IUnknown> p;
    EXPECT_EQ(info->QueryInterface(ITypeInfo::iid, p.PutVoid()), S_OK);
    EXPECT_NE(ITypeInfo::iid, kPlatformTypeInfoIid);
    EXPECT_EQ(info->QueryInterface(kPlatformTypeInfoIid, p.PutVoid()), E_NOINTERFACE);
    // The previous query filled p, so this shows that the refused one left it null.
    EXPECT_FALSE(p);
}

}  // namespace
