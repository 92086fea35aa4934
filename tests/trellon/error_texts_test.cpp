/*
 * Checks the texts that the component gives for its own error codes and for HRESULTs. Each test
 * gets a new component, and two helpers pass a code in and return the text as UTF-8, after
 * checking that the call succeeded and that a string was really returned. The comparisons are
 * exact, spelling and capitals included, so a change to a text has to be made on both sides. The
 * last test takes the same translation through IDispatch, with a number that has to be converted
 * first.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "codec-component/trellon_obj.h"
#include "com/com_ptr.h"

namespace {

class ErrorTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(trellon::TrellonObj::Create(nullptr, ITrellonObj::iid, obj_.PutVoid()), S_OK);
    }
    // Takes a plain integer and casts it, so that values outside the enumeration can be tried too.
    std::string Error(int32_t code) {
        Bstr text;
        EXPECT_EQ(obj_->TranslateError(static_cast<tagTrellonError>(code), text.Put()), S_OK);
        EXPECT_FALSE(text.IsNull());
        return text.Utf8();
    }
    std::string Result(HRESULT hr) {
        Bstr text;
        EXPECT_EQ(obj_->TranslateHRESULT(hr, text.Put()), S_OK);
        // A null BSTR and an empty one both read as "" in UTF-8, so the difference has to be
        // checked before converting.
        EXPECT_FALSE(text.IsNull()) << "an empty string, not an absent one";
        return text.Utf8();
    }

    ComPtr<ITrellonObj> obj_;
};

TEST_F(ErrorTextsTest, TranslatesEveryCodeOfTheTable) {
    // Shared by codes 3, 4 and 5.
    const std::string no_builder =
        "The Graph Builder could not be created. Please check that DirectX8 is installed, and is "
        "working properly.";
    const std::string init = "There was an error during conversion initialisation";
    const std::string unspecified = "Unspecified Error";
    // The position in the array is the code: index 0 is tlErrorNoError and index 28 the refused
    // stream copy. A new text has to go in at its code's place, and the loop bound below has to
    // grow with it.
    const std::string texts[] = {
        "No Error.",
        "General Application Error",
        "There was a handled exception in the program. The conversion can probably not procceed.",
        no_builder,
        no_builder,
        no_builder,
        "The file could not be rendered. Please check that the format is supported, and that the "
        "compression codecs are compatible!",
        init,
        "The conversion was properly initaliased, but could not be started.",
        "The selected video format is not supported",
        "Access to the function was purposely denied. Please contact your software developer.",
        "The conversion could not be started",
        "Not all the files required have been specified. Please select target and source files!",
        unspecified,
        "The file writer component could not be created.",
        unspecified,
        unspecified,
        init,
        "The compression filters could not be added.",
        "The graph object could not be retrieved from the sent in pointer",
        "The AVI Mux filter could not be found in the graph",
        "The AVI mux pins could not be retrived from the AVI mux filter",
        "The graph could not disconnect the pins",
        "The compression codec could not be instanciated",
        "The audio compressor pins could not be connected",
        "The video compressor pins could not be connected",
        "The video compressor codec could not be inserted into the graph",
        "The audio compressor codec could not be inserted into the graph",
        "Direct stream copy is not possible: the graph's source cannot pass this stream into the "
        "AVI file as it is",
    };
    for (int32_t code = 0; code < 29; ++code) EXPECT_EQ(Error(code), texts[code]) << code;
    // 13, 15 and 16 lie inside the table but have no text of their own; 29 is the first code past
    // its end. The negative and extreme values must fall back in the same way and not be used as
    // an index.
    for (int32_t code : {13, 15, 16, 29, 100, -1, INT32_MIN, INT32_MAX})
        EXPECT_EQ(Error(code), unspecified) << code;
    // A null out pointer is accepted and simply gets nothing.
    EXPECT_EQ(obj_->TranslateError(tlErrorNoError, nullptr), S_OK);
}

TEST_F(ErrorTextsTest, TranslatesResultCodes) {
    EXPECT_EQ(Result(S_OK), "");
    EXPECT_EQ(Result(S_FALSE), "");
    // The largest positive value: an HRESULT reports failure by its sign bit, so this still counts
    // as success and has no text.
    EXPECT_EQ(Result(0x7FFFFFFF), "");
    EXPECT_EQ(Result(VFW_E_NOT_FOUND), "An object or name was not found.");
    EXPECT_EQ(Result(VFW_E_NOT_CONNECTED),
              "The operation cannot be performed because the pins are not connected.");
    // These two texts come from the C library, so the test asks strerror for them and does not fix
    // the wording.
    EXPECT_EQ(Result(E_ACCESSDENIED), std::strerror(EACCES));
    EXPECT_EQ(Result(E_OUTOFMEMORY), std::strerror(ENOMEM));
    EXPECT_EQ(Result(E_FAIL), "Unspecified error");
    EXPECT_EQ(Result(MakeFailure(0x80041234)), "") << "no text for an unknown code";
    EXPECT_EQ(Result(HRESULT_FROM_WIN32(0xFFFF)), "");
    EXPECT_EQ(obj_->TranslateHRESULT(E_FAIL, nullptr), S_OK);
}

TEST_F(ErrorTextsTest, TranslatesThroughInvoke) {
    auto dispatch = obj_.As<IDispatch>(IDispatch::iid);
    // GetIDsOfNames takes non-const string pointers, so the name is a local array and not a
    // literal.
    OLECHAR name[] = u"TranslateHRESULT";
    LPOLESTR names[] = {name};
    DISPID id = 0;
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, DISPID_TranslateHRESULT);
    VARIANT code;
    code.vt = VT_R8;  // converted to the declared 32-bit integer
    // A double holds every 32-bit integer exactly, so the negative HRESULT comes through the
    // conversion unchanged.
    code.dblVal = static_cast<double>(VFW_E_NOT_FOUND);
    DISPPARAMS params{&code, nullptr, 1, 0};
    // The owning Variant frees the returned string; `code` holds only a number and needs no
    // clearing.
    Variant result;
    ASSERT_EQ(
        dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, result.Get(), nullptr, nullptr),
        S_OK);
    ASSERT_EQ(result->vt, VT_BSTR);
    EXPECT_EQ(Utf8FromBstr(result->bstrVal), "An object or name was not found.");
}

}  // namespace
