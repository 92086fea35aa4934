#include <gtest/gtest.h>

#include <vector>

#include "calc.h"
#include "com/com_ptr.h"

namespace {

class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Calc::Create(nullptr, IDispatch::iid, calc_.PutVoid()), S_OK);
    }

    // Invokes with `args` given in declaration order.
    HRESULT Call(DISPID id, std::vector<VARIANT> args, VARIANT* result, UINT* arg_err = nullptr,
                 WORD flags = DISPATCH_METHOD) {
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPPARAMS params{reversed.data(), nullptr, static_cast<uint32_t>(reversed.size()), 0};
        HRESULT hr = calc_->Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, arg_err);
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

VARIANT Text(const char* s) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = s ? SysAllocStringUtf8(s) : nullptr;
    return v;
}

TEST_F(DispatchTest, InvokeConvertsArgumentsAsDeclared) {
    Variant result;
    ASSERT_EQ(Call(1, {Text("40"), I4(2)}, result.Get()), S_OK);
    EXPECT_EQ(result->vt, VT_I4);
    EXPECT_EQ(result->lVal, 42);

    ASSERT_EQ(Call(2, {I4(-3)}, result.Get()), S_OK);
    EXPECT_EQ(result->vt, VT_BSTR);
    EXPECT_EQ(Utf8FromBstr(result->bstrVal), "-3");

    ASSERT_EQ(Call(3, {Text("True")}, result.Get()), S_OK);
    EXPECT_EQ(result->boolVal, VARIANT_FALSE);

    VARIANT none;
    VariantInit(&none);
    none.vt = VT_DISPATCH;
    none.pdispVal = nullptr;
    ASSERT_EQ(Call(4, {none}, result.Get()), S_OK);
    EXPECT_EQ(result->boolVal, VARIANT_TRUE);

    ASSERT_EQ(Call(5, {I4(ShadeLight)}, result.Get()), S_OK);
    EXPECT_EQ(result->lVal, ShadeDark);
}

TEST_F(DispatchTest, InvokePassesTheMethodsOwnResultCode) {
    Variant result;
    EXPECT_EQ(Call(9, {}, result.Get()), S_FALSE);
    EXPECT_EQ(result->vt, VT_EMPTY);
    EXPECT_EQ(Call(9, {}, nullptr), S_FALSE);
    LONG touches = 0;
    calc_.As<ICounter>(ICounter::iid)->Touches(&touches);
    EXPECT_EQ(touches, 2);
}

TEST_F(DispatchTest, InvokeRefusesBadCalls) {
    Variant result;
    UINT arg_err = 99;
    EXPECT_EQ(Call(1, {I4(1), Text("x")}, result.Get(), &arg_err), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(arg_err, 0u) << "rgvarg index of the second parameter";
    EXPECT_EQ(Call(1, {I4(1)}, result.Get()), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(1, {I4(1), I4(2), I4(3)}, result.Get()), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(77, {}, result.Get()), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Call(1, {I4(1), I4(2)}, result.Get(), nullptr, DISPATCH_PROPERTYPUT),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Call(1, {Text("9999999999"), I4(2)}, result.Get()), DISP_E_OVERFLOW);

    DISPID named = 0;
    VARIANT arg = I4(1);
    DISPPARAMS with_names{&arg, &named, 1, 1};
    EXPECT_EQ(
        calc_->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &with_names, nullptr, nullptr, nullptr),
        DISP_E_NONAMEDARGS);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(calc_->Invoke(9, ICalc::iid, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);
    EXPECT_EQ(calc_->Invoke(9, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
              E_INVALIDARG);
}

TEST_F(DispatchTest, NamesMapToDispidsIgnoringCase) {
    OLECHAR sum[] = u"sUM", b[] = u"B", unknown[] = u"Product";
    LPOLESTR names[] = {sum, b};
    DISPID ids[2] = {};
    ASSERT_EQ(calc_->GetIDsOfNames(IID_NULL, names, 2, 0, ids), S_OK);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 1) << "parameter b is the second";

    LPOLESTR missing[] = {unknown};
    EXPECT_EQ(calc_->GetIDsOfNames(IID_NULL, missing, 1, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);
}

TEST_F(DispatchTest, TypeInformationDescribesTheInterface) {
    UINT count = 0;
    ASSERT_EQ(calc_->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    ComPtr<ITypeInfo> info;
    EXPECT_EQ(calc_->GetTypeInfo(1, 0, info.Put()), DISP_E_BADINDEX);
    ASSERT_EQ(calc_->GetTypeInfo(0, 0, info.Put()), S_OK);
    GUID guid{};
    info->GetGuid(&guid);
    EXPECT_EQ(guid, ICalc::iid);
    Bstr name, help;
    ASSERT_EQ(info->GetDocumentation(2, name.Put(), help.Put()), S_OK);
    EXPECT_EQ(name.Utf8(), "Echo");
    EXPECT_EQ(help.Utf8(), "method Echo");
    EXPECT_EQ(info->GetDocumentation(42, name.Put(), nullptr), TYPE_E_ELEMENTNOTFOUND);
}

}  // namespace
