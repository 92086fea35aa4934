/*
 * Tests connection points through a small container that holds one point as a member. Sinks are
 * advised on the point and get a cookie each, which later names the connection for Unadvise and
 * appears in the enumerators. The point has no life of its own: its references count on the
 * container, so the tests compare the container's count before and after. Events go out through
 * FireEvent and are read back from the recording sinks.
 */
#include "com/connection_point.h"

#include <gtest/gtest.h>

#include "com/com_ptr.h"
#include "sink.h"

namespace {

constexpr IID kEvents = MakeGuid("5E0A8C11-7D3B-4F4A-9E21-0C6B2A9D4E10");

// A container with one connection point, as our controls have.
class Source final : public RefCounted<IConnectionPointContainer> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return QueryOne(riid, ppv, IConnectionPointContainer::iid);
    }
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override {
        IConnectionPoint* points[] = {&point};
        return com::CreateConnectionPointEnumerator(points, ppEnum);
    }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override {
        *ppCP = nullptr;
        if (riid != kEvents) return CONNECT_E_NOCONNECTION;
        *ppCP = &point;
        // The caller receives a reference to release. It counts on the container, which therefore
        // outlives any pointer to its member.
        point.AddRef();
        return S_OK;
    }
    // Release returns the count that remains, so a paired AddRef and Release reads the current
    // count without changing it.
    ULONG Count() {
        AddRef();
        return Release();
    }

    com::ConnectionPoint point{this, kEvents};
};

class ConnectionPointTest : public ::testing::Test {
protected:
    // Adopt takes over the reference that the new object starts with; adding another would keep
    // the source alive after the test.
    ComPtr<Source> source = ComPtr<Source>::Adopt(new Source);
};

TEST_F(ConnectionPointTest, CountsItsReferencesOnTheContainer) {
    ComPtr<IConnectionPoint> point;
    ULONG before = source->Count();
    ASSERT_EQ(source->FindConnectionPoint(kEvents, point.Put()), S_OK);
    EXPECT_EQ(source->Count(), before + 1);
    ComPtr<IConnectionPointContainer> back;
    ASSERT_EQ(point->GetConnectionPointContainer(back.Put()), S_OK);
    EXPECT_EQ(back.Get(), source.Get());
    IID iid{};
    point->GetConnectionInterface(&iid);
    EXPECT_EQ(iid, kEvents);
    EXPECT_TRUE(point.As<IConnectionPoint>(IID_IUnknown));
    // The point shares the container's count but not its identity: asking it for the container's
    // interface fails, and GetConnectionPointContainer is the way back.
    EXPECT_FALSE(point.As<IConnectionPointContainer>(IConnectionPointContainer::iid));
    // Both pointers hold references on the container, so they must go before the count can return
    // to its first value.
    back.Reset();
    point.Reset();
    EXPECT_EQ(source->Count(), before);
}

TEST_F(ConnectionPointTest, AdvisesOnlySinksOfItsInterface) {
    auto good = ComPtr<RecordingSink>::Adopt(new RecordingSink(kEvents));
    auto other = ComPtr<RecordingSink>::Adopt(new RecordingSink(IID_NULL));
    // The refused cookie starts at 7 so that the zero expected after the failed Advise must have
    // been written by it.
    DWORD first = 0, second = 0, refused = 7;
    ASSERT_EQ(source->point.Advise(good.Get(), &first), S_OK);
    ASSERT_EQ(source->point.Advise(good.Get(), &second), S_OK);
    EXPECT_NE(first, second);
    EXPECT_EQ(source->point.Advise(other.Get(), &refused), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(refused, 0u);
    EXPECT_EQ(source->point.Unadvise(first), S_OK);
    EXPECT_EQ(source->point.Unadvise(first), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(source->point.Unadvise(0), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(source->point.Unadvise(99), CONNECT_E_NOCONNECTION);

    // A freed slot is used again.
    DWORD third = 0;
    ASSERT_EQ(source->point.Advise(good.Get(), &third), S_OK);
    EXPECT_EQ(third, first);
}

TEST_F(ConnectionPointTest, EnumeratesConnectionsAndPoints) {
    auto sink = ComPtr<RecordingSink>::Adopt(new RecordingSink(kEvents));
    DWORD a = 0, b = 0;
    source->point.Advise(sink.Get(), &a);
    source->point.Advise(sink.Get(), &b);
    // Leaves a freed slot ahead of b, which the enumerator has to step over.
    source->point.Unadvise(a);

    ComPtr<IEnumConnections> connections;
    ASSERT_EQ(source->point.EnumConnections(connections.Put()), S_OK);
    CONNECTDATA data[2] = {};
    ULONG fetched = 0;
    // Two are asked for and one is connected, so the call fills one entry and reports S_FALSE.
    EXPECT_EQ(connections->Next(2, data, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(data[0].dwCookie, b);
    // Next hands out a reference with each entry, and the caller releases it.
    data[0].pUnk->Release();
    connections->Reset();
    ComPtr<IEnumConnections> copy;
    // The clone is taken after Reset, so it starts at the front: Skip(1) passes the single
    // connection and the following Next finds none.
    ASSERT_EQ(connections->Clone(copy.Put()), S_OK);
    EXPECT_EQ(copy->Skip(1), S_OK);
    EXPECT_EQ(copy->Next(1, data, nullptr), S_FALSE);

    ComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(source->EnumConnectionPoints(points.Put()), S_OK);
    IConnectionPoint* point = nullptr;
    ASSERT_EQ(points->Next(1, &point, nullptr), S_OK);
    EXPECT_EQ(point, &source->point);
    point->Release();
    EXPECT_EQ(points->Next(1, &point, nullptr), S_FALSE);
}

TEST_F(ConnectionPointTest, FiresToEverySinkEvenWhenOneFails) {
    auto failing = ComPtr<RecordingSink>::Adopt(new RecordingSink(kEvents, E_FAIL));
    auto healthy = ComPtr<RecordingSink>::Adopt(new RecordingSink(kEvents));
    DWORD cookie = 0;
    // The failing sink is advised first, so a loop that stopped at the first error would leave the
    // healthy one without a call. The cookie is overwritten because nothing is unadvised here.
    source->point.Advise(failing.Get(), &cookie);
    source->point.Advise(healthy.Get(), &cookie);
    VARIANT args[2];
    args[0].vt = VT_I4;
    args[0].lVal = 5;
    args[1].vt = VT_BSTR;
    args[1].bstrVal = SysAllocStringUtf8("name");
    source->point.FireEvent(3, args);
    // The string still belongs to the test after firing; the sinks have recorded their own text by
    // then.
    SysFreeString(args[1].bstrVal);
    for (RecordingSink* sink : {failing.Get(), healthy.Get()}) {
        ASSERT_EQ(sink->calls.size(), 1u);
        EXPECT_EQ(sink->calls[0].dispid, 3);
        EXPECT_EQ(sink->calls[0].args, (std::vector<std::string>{"5", "name"}));
    }
}

}  // namespace
