/*
 * Exercises the string list through its interface, through IDispatch and as an aggregated object.
 * Most tests fill a fresh list with Add and read it back with Get and Find, where positions count
 * from 0 and Find gives -1 for no match. Calls that find nothing to do still return S_OK, so the
 * helpers start from marker values to see whether an out parameter was written. The length and the
 * number of spare links are not part of the interface and are read from the implementation class.
 * The last test compares the module's lock count before and after to show that every object is
 * gone.
 */
#include "codec-component/string_list.h"

#include <gtest/gtest.h>

#include "com/com_ptr.h"
#include "com/connection_point.h"
#include "outer.h"

namespace {

using trellon::StringList;

class StringListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(StringList::Create(nullptr, IStringList::iid, list_.PutVoid()), S_OK);
    }
    void Add(const char* text) {
        Bstr item = text ? Bstr(text) : Bstr();
        ASSERT_EQ(list_->Add(item.Get()), S_OK);
    }
    // An index in range must give a real string, even for an entry stored as absent, so a null
    // result fails here.
    std::string Get(LONG index) {
        Bstr out;
        list_->Get(index, out.Put());
        EXPECT_FALSE(out.IsNull()) << index;
        return out.Utf8();
    }
    LONG Find(const char* text) {
        Bstr item = text ? Bstr(text) : Bstr();
        // -99 is neither a position nor the -1 for no match, so a call that writes nothing is
        // noticed.
        LONG at = -99;
        EXPECT_EQ(list_->Find(item.Get(), &at), S_OK);
        return at;
    }
    // Valid because Create made the object directly, with no outer object, so the interface
    // pointer belongs to a StringList.
    StringList* Impl() { return static_cast<StringList*>(list_.Get()); }

    ComPtr<IStringList> list_;
};

TEST_F(StringListTest, ReadsAndFindsByPosition) {
    Add("a");
    Add("b");
    Add("a");
    EXPECT_EQ(Get(0), "a");
    EXPECT_EQ(Get(1), "b");
    EXPECT_EQ(Get(2), "a");
    // "a" is stored at 0 and at 2; the first match wins.
    EXPECT_EQ(Find("a"), 0);
    EXPECT_EQ(Find("b"), 1);
    EXPECT_EQ(Find("A"), -1) << "case counts";
    EXPECT_EQ(Find("ab"), -1);
}

TEST_F(StringListTest, GetOutOfRangeLeavesTheOutStringAlone) {
    Add("a");
    Add("b");
    // A real string as the marker: the pointer must come back the same, neither replaced nor
    // freed. With two entries, index 2 is the first one out of range.
    BSTR sentinel = SysAllocStringUtf8("untouched");
    for (LONG index : {-1, 2, 1000, INT32_MIN}) {
        BSTR out = sentinel;
        EXPECT_EQ(list_->Get(index, &out), S_OK);
        EXPECT_EQ(out, sentinel) << index;
    }
    EXPECT_EQ(list_->Get(0, nullptr), S_OK);
    SysFreeString(sentinel);
}

TEST_F(StringListTest, KeepsAnAbsentStringApartFromTheEmptyOne) {
    Add(nullptr);
    EXPECT_EQ(Find(""), -1) << "an absent entry does not match the empty string";
    EXPECT_EQ(Find(nullptr), 0);
    EXPECT_EQ(Get(0), "") << "an absent entry reads as an empty string";
    Add("");
    EXPECT_EQ(Find(""), 1);
    EXPECT_EQ(Find(nullptr), 0);
}

TEST_F(StringListTest, CopiesUpToTheFirstNullCharacter) {
    // The length is given explicitly because the string has a null in the middle: five characters
    // go in and the list keeps "ab", two of them.
    Bstr with_null = Bstr::Adopt(SysAllocStringLen(u"ab\0cd", 5));
    list_->Add(with_null.Get());
    Bstr out;
    list_->Get(0, out.Put());
    EXPECT_EQ(SysStringLen(out.Get()), 2u);
    EXPECT_EQ(Find("ab"), 0);
    LONG at = -99;
    list_->Find(with_null.Get(), &at);
    EXPECT_EQ(at, 0) << "the item is compared up to its first null too";
}

TEST_F(StringListTest, RemovesAtEitherEnd) {
    list_->RemoveTail();
    list_->RemoveHead();
    EXPECT_EQ(Impl()->Count(), 0) << "nothing happens on an empty list";
    Add("first");
    Add("second");
    Add("third");
    // Leaves "second" and "third", with the positions moved down by one; RemoveTail below then
    // leaves only "second".
    list_->RemoveHead();
    EXPECT_EQ(Get(0), "second");
    list_->RemoveTail();
    EXPECT_EQ(Impl()->Count(), 1);
    EXPECT_EQ(Get(0), "second");
    list_->RemoveAll();
    EXPECT_EQ(Impl()->Count(), 0);
    EXPECT_EQ(Find("second"), -1);
    // Looking for an absent string in a cleared list must not match a link that was emptied and
    // kept for reuse.
    EXPECT_EQ(Find(nullptr), -1);
    Add("again");
    EXPECT_EQ(Get(0), "again");
}

TEST_F(StringListTest, KeepsAtMostTenSpareLinks) {
    // RemoveAll gives back 15 links, of which 10 are kept and 5 freed. The next 4 entries take
    // theirs from the kept ones, which leaves 6.
    for (int i = 0; i < 15; ++i) Add(std::to_string(i).c_str());
    list_->RemoveAll();
    EXPECT_EQ(Impl()->PoolSize(), 10);
    for (int i = 0; i < 4; ++i) Add("reused");
    EXPECT_EQ(Impl()->PoolSize(), 6);
    EXPECT_EQ(Get(3), "reused");
}

TEST_F(StringListTest, WorksThroughInvoke) {
    ComPtr<IDispatch> dispatch = list_.As<IDispatch>(IDispatch::iid);
    // Lower case on purpose: names are matched without regard to case.
    OLECHAR add_name[] = u"add";
    LPOLESTR names[] = {add_name};
    DISPID add = 0;
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &add), S_OK);
    EXPECT_EQ(add, DISPID_Add);
    VARIANT arg;
    arg.vt = VT_I4;
    // An integer where a string is declared: Invoke converts it, so the list stores "25". The
    // 16-bit index further down is widened in the same way.
    arg.lVal = 25;
    DISPPARAMS params{&arg, nullptr, 1, 0};
    ASSERT_EQ(
        dispatch->Invoke(add, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
        S_OK);
    VARIANT index;
    index.vt = VT_I2;
    index.iVal = 0;
    DISPPARAMS get_params{&index, nullptr, 1, 0};
    Variant result;
    ASSERT_EQ(dispatch->Invoke(DISPID_Get, IID_NULL, 0, DISPATCH_METHOD, &get_params, result.Get(),
                               nullptr, nullptr),
              S_OK);
    ASSERT_EQ(result->vt, VT_BSTR);
    EXPECT_EQ(Utf8FromBstr(result->bstrVal), "25");
}

// Arguments named through GetIDsOfNames, as automation clients pass them.
TEST_F(StringListTest, TakesNamedArgumentsThroughInvoke) {
    ComPtr<IDispatch> dispatch = list_.As<IDispatch>(IDispatch::iid);
    OLECHAR add_name[] = u"Add", find_name[] = u"find", item_name[] = u"ITEM";
    // The member's name comes first and its parameter's name after it, so element 0 of the ids is
    // the method and element 1 the argument.
    LPOLESTR add_names[] = {add_name, item_name}, find_names[] = {find_name, item_name};
    DISPID add[2] = {}, find[2] = {};
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, add_names, 2, 0, add), S_OK);
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, find_names, 2, 0, find), S_OK);
    for (const char* text : {"first", "second"}) {
        Variant item;
        item->vt = VT_BSTR;
        item->bstrVal = SysAllocStringUtf8(text);
        // One argument, and it is named: the second field points at its id and the last count says
        // how many are named. `item` owns the string and frees it at the end of each round.
        DISPPARAMS params{item.Get(), &add[1], 1, 1};
        ASSERT_EQ(dispatch->Invoke(add[0], IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr,
                                   nullptr),
                  S_OK)
            << text;
    }
    EXPECT_EQ(Get(1), "second");
    Variant item, result;
    item->vt = VT_BSTR;
    item->bstrVal = SysAllocStringUtf8("second");
    DISPPARAMS params{item.Get(), &find[1], 1, 1};
    ASSERT_EQ(dispatch->Invoke(find[0], IID_NULL, 0, DISPATCH_METHOD, &params, result.Get(),
                               nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result->vt, VT_I4);
    EXPECT_EQ(result->lVal, 1);
}

TEST(StringListConformanceTest, AnswersItsInterfacesAndAggregates) {
    // Taken before any object exists, as the starting point for both comparisons below.
    long locks_before = com::ModuleLockCount();
    {
        ComPtr<IUnknown> list;
        ASSERT_EQ(StringList::Create(nullptr, IID_IUnknown, list.PutVoid()), S_OK);
        for (const IID& iid : {IID_IUnknown, IStringList::iid, IDispatch::iid})
            EXPECT_TRUE(list.As<IUnknown>(iid)) << GuidToString(iid);
        for (const IID& iid :
             {ITrellonObj::iid, IClassFactory::iid, IConnectionPointContainer::iid}) {
            // Starts as a non-null value, so the check shows that a refused query clears the out
            // pointer.
            void* p = reinterpret_cast<void*>(1);
            EXPECT_EQ(list->QueryInterface(iid, &p), E_NOINTERFACE);
            EXPECT_EQ(p, nullptr);
        }
        auto outer = ComPtr<Outer>::Adopt(new Outer(&StringList::Create, IStringList::iid));
        ASSERT_EQ(outer->created, S_OK);
        auto inner_list = outer.As<IStringList>(IStringList::iid);
        ASSERT_TRUE(inner_list);
        // COM identity: asked for IUnknown, the inner object's interface must give the outer
        // object, so that both appear as one.
        EXPECT_EQ(inner_list.As<IUnknown>(IID_IUnknown).Get(), static_cast<IUnknown*>(outer.Get()));
        void* p = nullptr;
        // An object being aggregated may only be asked for IUnknown at creation, since the outer
        // object needs the inner one's own IUnknown to control it.
        EXPECT_EQ(StringList::Create(outer.Get(), IStringList::iid, &p), CLASS_E_NOAGGREGATION);
        // Two lists are alive, `list` and the one inside `outer`; the refused creation has left no
        // lock behind.
        EXPECT_EQ(com::ModuleLockCount(), locks_before + 2);
        // Detach hands over the reference without releasing it, so the count from the last Release
        // can be read. Zero shows that the queries above left no reference behind.
        EXPECT_EQ(list.Detach()->Release(), 0u);
    }
    EXPECT_EQ(com::ModuleLockCount(), locks_before);
}

}  // namespace
