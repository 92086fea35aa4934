/*
 * Tests the lifetime and identity rules of objects through Calc: queries, reference counts,
 * aggregation, the class factory and the class table. The module lock count serves as a leak
 * detector, since a living Calc raises it by one; tests note it first and expect the same value
 * once their objects are gone. Outer plays the controlling object for the aggregation test.
 */
#include <gtest/gtest.h>

#include "calc.h"
#include "com/class_factory.h"
#include "com/com_ptr.h"

namespace {

// An outer object that aggregates a Calc and hands out its ICalc as its own.
class Outer final : public RefCounted<IUnknown> {
public:
    // Creation passes this as the outer object and asks for IUnknown, the one interface that may
    // be requested when aggregating.
    Outer() { created = Calc::Create(this, IID_IUnknown, inner.PutVoid()); }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        // Forwarded to the inner object, whose answer carries a reference counted on this outer
        // object.
        if (riid == ICalc::iid || riid == IDispatch::iid) return inner->QueryInterface(riid, ppv);
        return QueryOne(riid, ppv, IID_IUnknown);
    }
    ULONG Count() {
        AddRef();
        return Release();
    }

    HRESULT created;
    // This is the inner object's own IUnknown, with a count separate from the outer's. A reference
    // counted on the outer would make it hold itself and never be destroyed.
    ComPtr<IUnknown> inner;
};

TEST(ObjectTest, AnswersItsInterfacesAndRefusesOthers) {
    long locks_before = com::ModuleLockCount();
    ComPtr<ICalc> calc;
    ASSERT_EQ(Calc::Create(nullptr, ICalc::iid, calc.PutVoid()), S_OK);
    EXPECT_EQ(com::ModuleLockCount(), locks_before + 1);

    for (const IID& iid : {IID_IUnknown, IDispatch::iid, ICalc::iid, ICounter::iid}) {
        ComPtr<IUnknown> p;
        EXPECT_EQ(calc->QueryInterface(iid, p.PutVoid()), S_OK) << GuidToString(iid);
    }
    for (const IID& iid : {IClassFactory::iid, ITypeInfo::iid, GUID_NULL}) {
        // Starts non-null so that the test sees the failed query clear it.
        void* p = reinterpret_cast<void*>(1);
        EXPECT_EQ(calc->QueryInterface(iid, &p), E_NOINTERFACE) << GuidToString(iid);
        EXPECT_EQ(p, nullptr);
    }
    EXPECT_EQ(calc->QueryInterface(ICalc::iid, nullptr), E_POINTER);

    // One identity, whichever interface is asked.
    auto a = calc.As<IUnknown>(IID_IUnknown);
    auto b = calc.As<ICounter>(ICounter::iid).As<IUnknown>(IID_IUnknown);
    EXPECT_EQ(a.Get(), b.Get());
    // Both identity pointers hold references, so they must go for the next AddRef to return
    // exactly 2.
    a.Reset();
    b.Reset();

    EXPECT_EQ(calc->AddRef(), 2u);
    EXPECT_EQ(calc->Release(), 1u);
    // Detach gives up the pointer without releasing, so the last Release can be called by hand and
    // its count checked.
    EXPECT_EQ(calc.Detach()->Release(), 0u);
    EXPECT_EQ(com::ModuleLockCount(), locks_before);
}

TEST(ObjectTest, AggregatesUnderAnOuterObject) {
    long locks_before = com::ModuleLockCount();
    void* p = nullptr;
    {
        ComPtr<Outer> outer = ComPtr<Outer>::Adopt(new Outer);
        ASSERT_EQ(outer->created, S_OK);
        // An aggregated object may be created for IUnknown alone; ICalc is refused and the out
        // pointer is null.
        EXPECT_EQ(Calc::Create(outer.Get(), ICalc::iid, &p), CLASS_E_NOAGGREGATION);
        EXPECT_EQ(p, nullptr);

        ComPtr<ICalc> calc;
        ASSERT_EQ(outer->QueryInterface(ICalc::iid, calc.PutVoid()), S_OK);
        // Taken while calc is held, so the comparison measures just the extra AddRef below.
        ULONG outer_refs = outer->Count();
        calc->AddRef();
        EXPECT_EQ(outer->Count(), outer_refs + 1)
            << "the inner object's interfaces count on the outer";
        calc->Release();
        // IUnknown asked through an inner interface is the outer object.
        auto identity = calc.As<IUnknown>(IID_IUnknown);
        EXPECT_EQ(identity.Get(), static_cast<IUnknown*>(outer.Get()));
        // The outer object answers for what it does not pass on.
        EXPECT_FALSE(calc.As<ICounter>(ICounter::iid));
    }
    EXPECT_EQ(com::ModuleLockCount(), locks_before) << "the inner object went with the outer";
}

TEST(ObjectTest, ClassFactoryCreatesAndLocksTheServer) {
    long locks_before = com::ModuleLockCount();
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(com::CreateClassFactory(&Calc::Create, factory.Put()), S_OK);
    ComPtr<ICalc> calc;
    ASSERT_EQ(factory->CreateInstance(nullptr, ICalc::iid, calc.PutVoid()), S_OK);
    ComPtr<IUnknown> refused;
    EXPECT_EQ(factory->CreateInstance(nullptr, IClassFactory::iid, refused.PutVoid()),
              E_NOINTERFACE);
    // The one lock is calc's. The factory adds none for itself, and the second Calc, made before
    // its interface was refused, is gone.
    EXPECT_EQ(com::ModuleLockCount(), locks_before + 1) << "the refused object was destroyed";
    calc.Reset();
    // With calc released, the lock count rises solely through LockServer; each lock needs its
    // matching unlock.
    factory->LockServer(1);
    EXPECT_EQ(com::ModuleLockCount(), locks_before + 1);
    factory->LockServer(0);
    EXPECT_EQ(com::ModuleLockCount(), locks_before);
    EXPECT_EQ(factory.Detach()->Release(), 0u);
}

TEST(ObjectTest, ClassTableKeepsOneFactoryPerClass) {
    static constexpr com::ClassEntry entries[] = {{ICalc::iid, &Calc::Create}};
    com::ClassTable table(entries);
    ComPtr<IClassFactory> first, second;
    ASSERT_EQ(table.GetClassObject(ICalc::iid, IClassFactory::iid, first.PutVoid()), S_OK);
    ASSERT_EQ(table.GetClassObject(ICalc::iid, IClassFactory::iid, second.PutVoid()), S_OK);
    // The same pointer both times shows that the table reuses its factory instead of making one
    // for each request.
    EXPECT_EQ(first.Get(), second.Get());
    void* p = reinterpret_cast<void*>(1);
    // ICounter's id is a valid interface but not a class in the table, so the lookup fails and
    // clears p.
    EXPECT_EQ(table.GetClassObject(ICounter::iid, IClassFactory::iid, &p),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(table.GetClassObject(ICalc::iid, IClassFactory::iid, nullptr), E_POINTER);
}

}  // namespace
