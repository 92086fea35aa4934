#include <gtest/gtest.h>

#include <functional>

#include "calc.h"
#include "com/class_factory.h"
#include "com/connection_point.h"
#include "com/stream.h"

namespace {

// The platform's ITypeInfo: our type information is laid out otherwise and must not claim it.
constexpr IID kPlatformTypeInfoIid = MakeGuid("00020401-0000-0000-C000-000000000046");

// The helper objects of the object model: each answers IUnknown and its own interfaces,
// refuses others with a null out pointer, and goes at its last release.
struct HelperCase {
    const char* what;
    std::function<IUnknown*()> create;
    std::vector<IID> accepted;
};

// Calls `create` with an out pointer and gives what it made.
template <typename T, typename F>
IUnknown* Made(F create) {
    T* p = nullptr;
    return SUCCEEDED(create(&p)) ? p : nullptr;
}

TEST(ConformanceTest, HelperObjectsAnswerOnlyTheirInterfaces) {
    long locks_before = com::ModuleLockCount();
    HelperCase cases[] = {
        {"class factory",
         [] {
             return Made<IClassFactory>(
                 [](IClassFactory** p) { return com::CreateClassFactory(&Calc::Create, p); });
         },
         {IClassFactory::iid}},
        {"type information",
         [] { return Made<ITypeInfo>([](ITypeInfo** p) { return CreateTypeInfo(kCalcDesc, p); }); },
         {ITypeInfo::iid}},
        {"connection point enumerator",
         [] {
             return Made<IEnumConnectionPoints>([](IEnumConnectionPoints** p) {
                 return com::CreateConnectionPointEnumerator({}, p);
             });
         },
         {IEnumConnectionPoints::iid}},
        {"memory stream",
         [] {
             return Made<IStream>(
                 [](IStream** p) { return com::CreateMemoryStream(nullptr, 0, p); });
         },
         {IStream::iid, ISequentialStream::iid}},
        {"memory storage",
         [] { return Made<IStorage>([](IStorage** p) { return com::CreateMemoryStorage(p); }); },
         {IStorage::iid}},
    };
    for (HelperCase& c : cases) {
        IUnknown* object = c.create();
        ASSERT_NE(object, nullptr) << c.what;
        c.accepted.push_back(IID_IUnknown);
        for (const IID& iid : c.accepted) {
            void* p = nullptr;
            EXPECT_EQ(object->QueryInterface(iid, &p), S_OK) << c.what;
            if (p) static_cast<IUnknown*>(p)->Release();
        }
        for (const IID& iid :
             {IDispatch::iid, ICalc::iid, IConnectionPoint::iid, kPlatformTypeInfoIid}) {
            void* p = reinterpret_cast<void*>(1);
            EXPECT_EQ(object->QueryInterface(iid, &p), E_NOINTERFACE) << c.what;
            EXPECT_EQ(p, nullptr) << c.what;
        }
        EXPECT_EQ(object->Release(), 0u) << c.what;
    }
    EXPECT_EQ(com::ModuleLockCount(), locks_before);
}

}  // namespace
