/*
 * Exercises the library at TRELLON_LIBRARY both through its exported entry points and through the
 * COM activation calls, and checks the registry entries and HRESULTs that result. Most tests use a
 * fixture that registers the library into a store in a temporary folder and opens the same store,
 * so a test can edit an entry through store_ and see what the next activation makes of it. The
 * loaded library is shared by the whole process, so an object leaked by one test would upset a
 * later can_unload check. Tests that alter the store's file directly close store_ first, and those
 * that change identity or may hang run in a child process.
 */
#include "com/activation.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "../registry/damage.h"
#include "../registry/temp_store.h"
#include "../support/child_process.h"
#include "codec-component/trellon.h"
#include "com/com_ptr.h"
#include "com/control_site.h"
#include "com/ole.h"
#include "registry/store.h"

namespace {

using registry::Hive;

// The library's entry points, reached as any client reaches them.
struct Library {
    // RTLD_NOW resolves undefined functions here, so a library with a missing dependency fails at
    // load and not in the middle of a test. RTLD_LOCAL keeps its symbols out of the global scope,
    // which leaves dlsym on the handle as the way to its entry points. On failure handle and the
    // four pointers stay null, and SetUp stops on the null handle.
    Library() {
        handle = dlopen(TRELLON_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!handle) return;
        get_class_object =
            reinterpret_cast<decltype(get_class_object)>(dlsym(handle, "DllGetClassObject"));
        can_unload = reinterpret_cast<HRESULT (*)()>(dlsym(handle, "DllCanUnloadNow"));
        register_server = reinterpret_cast<HRESULT (*)()>(dlsym(handle, "DllRegisterServer"));
        unregister_server = reinterpret_cast<HRESULT (*)()>(dlsym(handle, "DllUnregisterServer"));
    }
    void* handle = nullptr;
    HRESULT (*get_class_object)(REFCLSID, REFIID, void**) = nullptr;
    HRESULT (*can_unload)() = nullptr;
    HRESULT (*register_server)() = nullptr;
    HRESULT (*unregister_server)() = nullptr;
};

// The static is built on the first call, so dlopen runs inside a test and not at program start.
// There is no dlclose, which keeps the function pointers valid until the process ends.
Library& Trellon() {
    static Library library;  // loaded once and kept, as activation keeps it
    return library;
}

// Resolves symbolic links and relative parts, so a path can be compared with the one that
// registration stores. If realpath fails, the path comes back as given. The result is copied into
// a string before the local buffer goes away.
std::string RealPath(const char* path) {
    char resolved[PATH_MAX];
    return realpath(path, resolved) ? resolved : path;
}

// Every key beneath `path` with its values, as "key|name=value" lines.
void Dump(registry::Store& store, const std::string& path, std::set<std::string>& lines) {
    // The bare path is recorded as well, so a key without values still counts when two dumps are
    // compared.
    lines.insert(path);
    for (const std::string& name : store.ValueNames(Hive::ClassesRoot, path)) {
        auto v = store.QueryValue(Hive::ClassesRoot, path, name);
        // Text and number go into the same line, so a change in either makes the dumps differ. "?"
        // marks a name that was listed but whose value could not be read.
        lines.insert(path + "|" + name + "=" + (v ? v->text + std::to_string(v->number) : "?"));
    }
    // The root is the empty path, so its children are listed as "CLSID" and not "\CLSID"; one
    // level down the separator is added, as in "CLSID\{...}".
    for (const std::string& sub : store.SubKeys(Hive::ClassesRoot, path))
        Dump(store, path.empty() ? sub : path + "\\" + sub, lines);
}

// Gives each test a freshly registered library in its own store. A failed ASSERT in SetUp skips
// the test body, so tests may use store_ without a null check until they reset it themselves.
class ActivationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Trellon().handle, nullptr) << dlerror();
        // Registration comes before Open, so store_ starts with the library's entries already in
        // place.
        ASSERT_EQ(Trellon().register_server(), S_OK);
        ASSERT_EQ(registry::Store::Open(folder_.StorePath(), store_), S_OK);
    }
    // Reads the key's default value unless a name is given. An empty optional is unequal to every
    // string, so an absent value fails a comparison even with "".
    std::optional<std::string> Text(const std::string& key, const char* name = "") {
        return store_->QueryString(Hive::ClassesRoot, key, name);
    }
    std::set<std::string> DumpAll() {
        std::set<std::string> lines;
        Dump(*store_, "", lines);
        return lines;
    }

    // Declared before store_ and therefore destroyed after it: the store is closed before its
    // folder goes.
    TempStoreFolder folder_;
    std::unique_ptr<registry::Store> store_;
};

// The map is checked entry by entry, so it proves that these values are present but does not
// notice additional keys. What must be absent is checked separately at the end, where the list
// class must lack the keys that mark a control.
TEST_F(ActivationTest, WritesTheEntriesOfBothClassesAndTheTypeLibrary) {
    const std::string path = RealPath(TRELLON_LIBRARY);
    const std::string obj = "CLSID\\{22C86AA4-92CE-4620-8EA9-01C394F05CBC}";
    const std::string list = "CLSID\\{49BBAEE7-6F85-4E37-81F6-891BC4CDDBA6}";
    const std::string libid = "{73D77525-0DC4-41A9-9690-E34D2F21B339}";
    const std::map<std::string, std::string> expected = {
        {"Trellon.TrellonObj.1", "TrellonObj Class"},
        {"Trellon.TrellonObj.1\\CLSID", "{22C86AA4-92CE-4620-8EA9-01C394F05CBC}"},
        {"Trellon.TrellonObj", "TrellonObj Class"},
        {"Trellon.TrellonObj\\CLSID", "{22C86AA4-92CE-4620-8EA9-01C394F05CBC}"},
        {"Trellon.TrellonObj\\CurVer", "Trellon.TrellonObj.1"},
        {obj, "TrellonObj Class"},
        {obj + "\\ProgID", "Trellon.TrellonObj.1"},
        {obj + "\\VersionIndependentProgID", "Trellon.TrellonObj"},
        {obj + "\\InprocServer32", path},
        {obj + "\\ToolboxBitmap32", path + ", 101"},
        {obj + "\\MiscStatus", "0"},
        {obj + "\\MiscStatus\\1", "132497"},
        {obj + "\\TypeLib", libid},
        {obj + "\\Version", "1.0"},
        {"Trellon.StringList.1", "StringList Class"},
        {"Trellon.StringList.1\\CLSID", "{49BBAEE7-6F85-4E37-81F6-891BC4CDDBA6}"},
        {"Trellon.StringList", "StringList Class"},
        {"Trellon.StringList\\CurVer", "Trellon.StringList.1"},
        {list, "StringList Class"},
        {list + "\\ProgID", "Trellon.StringList.1"},
        {list + "\\VersionIndependentProgID", "Trellon.StringList"},
        {list + "\\InprocServer32", path},
        {list + "\\TypeLib", libid},
        {"TypeLib\\" + libid + "\\1.0", "Trellon Control"},
        {"Interface\\{AC14B81A-CB8E-4B37-885E-5713C0BF3B04}", "ITrellonObj"},
        {"Interface\\{DF719711-BB78-4E1A-B265-2D0BFBCA08E1}", "_ITrellonObjEvents"},
        {"Interface\\{38B76D9D-08C8-422A-9FE1-BD0E985B8082}", "IStringList"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(Text(key), value) << key;
    for (const std::string& key : {obj, list})
        EXPECT_EQ(Text(key + "\\InprocServer32", "ThreadingModel"), "Apartment") << key;
    for (const char* sub : {"\\Programmable", "\\Control", "\\Insertable"})
        EXPECT_TRUE(store_->KeyExists(Hive::ClassesRoot, obj + sub)) << sub;
    EXPECT_TRUE(store_->KeyExists(Hive::ClassesRoot, list + "\\Programmable"));
    for (const char* sub : {"\\Control", "\\Insertable", "\\MiscStatus", "\\ToolboxBitmap32"})
        EXPECT_FALSE(store_->KeyExists(Hive::ClassesRoot, list + sub)) << "not a control: " << sub;
}

TEST_F(ActivationTest, RegisteringTwiceLeavesOneSetOfKeys) {
    std::set<std::string> once = DumpAll();
    const std::string obj = "CLSID\\{22C86AA4-92CE-4620-8EA9-01C394F05CBC}";
    // Planted after the snapshot, so the dumps can only match if the second registration removes
    // this subkey. Overwriting the known values one by one would leave its lines behind.
    store_->SetValue(Hive::ClassesRoot, obj + "\\Stale", "", registry::Value::String("old"));
    ASSERT_EQ(Trellon().register_server(), S_OK);
    EXPECT_EQ(DumpAll(), once) << "the class key is replaced whole";
}

TEST_F(ActivationTest, UnregisteringKeepsTheClsidKey) {
    // A foreign class under the shared CLSID key shows that unregistering removes the library's
    // own subkeys and not the parent.
    const std::string neighbour = "CLSID\\{00000000-1111-2222-3333-444444444444}";
    store_->SetValue(Hive::ClassesRoot, neighbour, "", registry::Value::String("someone else"));
    ASSERT_EQ(Trellon().unregister_server(), S_OK);
    // Both ProgID trees are gone from the root, while the three shared parents stay, even
    // Interface and TypeLib, which are now empty.
    EXPECT_EQ(store_->SubKeys(Hive::ClassesRoot, ""),
              (std::vector<std::string>{"CLSID", "Interface", "TypeLib"}));
    EXPECT_EQ(store_->SubKeys(Hive::ClassesRoot, "CLSID"),
              (std::vector<std::string>{"{00000000-1111-2222-3333-444444444444}"}));
    EXPECT_TRUE(store_->SubKeys(Hive::ClassesRoot, "Interface").empty());
    EXPECT_TRUE(store_->SubKeys(Hive::ClassesRoot, "TypeLib").empty());
    ASSERT_EQ(Trellon().unregister_server(), S_OK) << "a second time finds nothing to remove";
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID("Trellon.TrellonObj", &clsid), CO_E_CLASSSTRING);
    ComPtr<ITrellonObj> obj;
    // The library is still loaded through Trellon(), so this result shows that activation goes by
    // the store's entries and not by what is already in memory.
    EXPECT_EQ(CoCreateInstance(CLSID_Trellon, nullptr, CLSCTX_INPROC_SERVER, ITrellonObj::iid,
                               obj.PutVoid()),
              REGDB_E_CLASSNOTREG);
}

// Creates one object by class id and one by ProgID, then calls the same method three ways: through
// the vtable, by a looked-up name and by a fixed DISPID. The three texts must agree.
TEST_F(ActivationTest, CreatesByClsidAndByProgIdAndCallsThroughBothPaths) {
    ComPtr<ITrellonObj> by_clsid;
    ASSERT_EQ(CoCreateInstance(CLSID_Trellon, nullptr, CLSCTX_INPROC_SERVER, ITrellonObj::iid,
                               by_clsid.PutVoid()),
              S_OK);
    ComPtr<ITrellonObj> by_progid;
    ASSERT_EQ(CreateInstanceByProgID("Trellon.TrellonObj", ITrellonObj::iid, by_progid.PutVoid()),
              S_OK);
    CLSID clsid{};
    // Covers the UTF-16 overload and a versioned ProgID together.
    ASSERT_EQ(CLSIDFromProgID(u"Trellon.StringList.1", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_StringList);
    EXPECT_EQ(CLSIDFromProgID("Trellon.Nothing", &clsid), CO_E_CLASSSTRING);

    Bstr text;
    ASSERT_EQ(by_clsid->TranslateError(tlErrorAviMuxNotFound, text.Put()), S_OK);
    EXPECT_EQ(text.Utf8(), "The AVI Mux filter could not be found in the graph");

    // Spelled in lower case to show that name lookup ignores case. It is an array because LPOLESTR
    // points to writable characters, which a literal does not provide.
    OLECHAR name[] = u"translateerror";
    LPOLESTR names[] = {name};
    DISPID id = 0;
    ASSERT_EQ(by_progid->GetIDsOfNames(IID_NULL, names, 1, 0x409, &id), S_OK);
    EXPECT_EQ(id, DISPID_TranslateError);
    VARIANT code;
    code.vt = VT_I4;
    code.lVal = tlErrorAviMuxNotFound;
    // One positional argument and no named ones.
    DISPPARAMS params{&code, nullptr, 1, 0};
    Variant by_name, by_dispid;
    ASSERT_EQ(by_progid->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, by_name.Get(), nullptr,
                                nullptr),
              S_OK);
    ASSERT_EQ(
        by_clsid->Invoke(DISPID_TranslateError, IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                         &params, by_dispid.Get(), nullptr, nullptr),
        S_OK);
    EXPECT_EQ(Utf8FromBstr(by_name->bstrVal), text.Utf8());
    EXPECT_EQ(Utf8FromBstr(by_dispid->bstrVal), text.Utf8());

    ComPtr<IStringList> list;
    ASSERT_EQ(CreateInstanceByProgID("Trellon.StringList", IStringList::iid, list.PutVoid()), S_OK);
    list->Add(Bstr("codec").Get());
    LONG at = -1;
    list->Find(Bstr("codec").Get(), &at);
    EXPECT_EQ(at, 0);
}

// Follows the library's count of live objects and locks. The first assertion needs a count of
// zero, so it also fails if an earlier test in this process left an object behind.
TEST_F(ActivationTest, CanUnloadOnlyWhenNoObjectLives) {
    ASSERT_EQ(Trellon().can_unload(), S_OK);
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_StringList, CLSCTX_INPROC_SERVER, nullptr, IClassFactory::iid,
                               factory.PutVoid()),
              S_OK);
    ComPtr<IStringList> list;
    ASSERT_EQ(factory->CreateInstance(nullptr, IStringList::iid, list.PutVoid()), S_OK);
    EXPECT_EQ(Trellon().can_unload(), S_FALSE);
    ComPtr<ITrellonObj> obj;
    ASSERT_EQ(CoCreateInstance(CLSID_Trellon, nullptr, CLSCTX_INPROC_SERVER, ITrellonObj::iid,
                               obj.PutVoid()),
              S_OK);
    list.Reset();
    EXPECT_EQ(Trellon().can_unload(), S_FALSE) << "the codec manager still lives";
    obj.Reset();
    // The factory is still held here and the answer is S_OK, so a reference to a factory does not
    // keep the library in use. A client that needs that must call LockServer, as the next step
    // does.
    EXPECT_EQ(Trellon().can_unload(), S_OK);
    factory->LockServer(1);
    EXPECT_EQ(Trellon().can_unload(), S_FALSE);
    factory->LockServer(0);
    EXPECT_EQ(Trellon().can_unload(), S_OK);
}

TEST_F(ActivationTest, HandsOutClassObjectsOnlyForItsClasses) {
    // A non-null start value proves that the failing call clears the out pointer; with nullptr the
    // check below would pass even if nothing were written.
    void* p = reinterpret_cast<void*>(1);
    // A type library id, and below it an interface id, are ids the library knows but not classes
    // it can create.
    EXPECT_EQ(Trellon().get_class_object(LIBID_TRELLONLib, IClassFactory::iid, &p),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(p, nullptr);
    p = reinterpret_cast<void*>(1);
    EXPECT_EQ(Trellon().get_class_object(ITrellonObj::iid, IClassFactory::iid, &p),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(Trellon().get_class_object(CLSID_Trellon, IClassFactory::iid, nullptr), E_POINTER);
    ComPtr<IClassFactory> first, second;
    ASSERT_EQ(Trellon().get_class_object(CLSID_Trellon, IClassFactory::iid, first.PutVoid()), S_OK);
    // This pointer was asked for as IID_IUnknown, so it is only compared and released, not called
    // as a factory.
    ASSERT_EQ(Trellon().get_class_object(CLSID_Trellon, IID_IUnknown, second.PutVoid()), S_OK);
    EXPECT_EQ(static_cast<IUnknown*>(first.Get()), static_cast<IUnknown*>(second.Get()))
        << "one factory per class, kept";
    ComPtr<IUnknown> aggregated_wrongly;
    // Any non-null outer object asks for aggregation, and the factory itself serves as a handy
    // one.
    EXPECT_EQ(first->CreateInstance(first.Get(), ITrellonObj::iid, aggregated_wrongly.PutVoid()),
              CLASS_E_NOAGGREGATION);
}

// Lists the defined dynamic symbols with nm and compares the whole set, so an extra export fails
// the test just as a missing one does.
TEST(TrellonLibraryTest, ExportsOnlyItsFourEntryPoints) {
    std::string command = std::string("nm -D --defined-only '") + TRELLON_LIBRARY + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> exported;
    char line[512];
    while (fgets(line, sizeof line, pipe)) {
        // The widths in the format are one less than each buffer, 63 for 64 for instance, which
        // leaves room for the terminating null. Lines that do not have three fields are skipped.
        char address[64], type[8], name[400];
        if (sscanf(line, "%63s %7s %399s", address, type, name) == 3) exported.insert(name);
    }
    // pclose returns the exit status of the command, so a missing nm or an unreadable library
    // fails here and is not mistaken for an empty export list.
    ASSERT_EQ(pclose(pipe), 0);
    EXPECT_EQ(exported, (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject",
                                               "DllRegisterServer", "DllUnregisterServer"}));
}

// Runs without the fixture and with QV_REGISTRY removed, so the lookup uses the default store and
// not a temporary one.
TEST(TrellonLibraryTest, TheBuildsStoreHasTrellonRegistered) {
    // Copied into a string because unsetenv may invalidate the pointer from getenv. An empty value
    // is treated like an unset one and is not put back.
    std::string saved = std::getenv("QV_REGISTRY") ? std::getenv("QV_REGISTRY") : "";
    unsetenv("QV_REGISTRY");
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID("Trellon.TrellonObj", &clsid);
    ComPtr<ITrellonObj> obj;
    HRESULT created = CreateInstanceByProgID("Trellon.TrellonObj", ITrellonObj::iid, obj.PutVoid());
    // The variable is restored before the first ASSERT, since a failing ASSERT returns at once and
    // would leave later tests with the wrong store. That is why both results are kept in
    // variables.
    if (!saved.empty()) setenv("QV_REGISTRY", saved.c_str(), 1);
    ASSERT_EQ(hr, S_OK) << "the build registers libTrellon.so into its own store";
    EXPECT_EQ(clsid, CLSID_Trellon);
    EXPECT_EQ(created, S_OK);
}

}  // namespace

namespace {

TEST_F(ActivationTest, ControlSiteCreatesLoadsAndConnectsTheControl) {
    // Three little-endian 32-bit fields: 0x0300, then 0x034F twice. 0x034F is 3 x 256 + 79 = 847,
    // the extent expected below.
    const std::vector<uint8_t> dialog_block = {0x00, 0x03, 0,    0,    0x4F, 0x03,
                                               0,    0,    0x4F, 0x03, 0,    0};
    ComPtr<IDispatch> sink;
    ASSERT_EQ(com::CreateEventSink(DIID__ITrellonObjEvents, nullptr, sink.Put()), S_OK);
    // Lives outside the block so that the connection list can still be read after the site has
    // been destroyed.
    ComPtr<IConnectionPoint> point;
    {
        com::ControlSite site;
        ASSERT_EQ(site.Create("Trellon.TrellonObj", dialog_block, sink.Get()), S_OK);
        SIZEL extent{};
        site.As<IOleObject>()->GetExtent(DVASPECT_CONTENT, &extent);
        EXPECT_EQ(extent.cx, 847);
        site.As<IConnectionPointContainer>()->FindConnectionPoint(DIID__ITrellonObjEvents,
                                                                  point.Put());
        ComPtr<IEnumConnections> connections;
        point->EnumConnections(connections.Put());
        CONNECTDATA data{};
        ASSERT_EQ(connections->Next(1, &data, nullptr), S_OK);
        EXPECT_EQ(data.pUnk, sink.Get());
        // Next hands out pUnk with a reference of its own, which the caller has to release.
        data.pUnk->Release();
    }
    ComPtr<IEnumConnections> after;
    point->EnumConnections(after.Put());
    CONNECTDATA data{};
    EXPECT_EQ(after->Next(1, &data, nullptr), S_FALSE) << "the site disconnected its sink";
    // The enumerator and the connection point both come from the control, so they are let go
    // before the check that nothing of it is left.
    after.Reset();
    point.Reset();
    EXPECT_EQ(Trellon().can_unload(), S_OK) << "nothing of the control is left";

    com::ControlSite refused;
    // Its first field reads 0x0301 where the accepted block has 0x0300. Create must fail and leave
    // the site without a control.
    const std::vector<uint8_t> newer = {0x01, 0x03, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(refused.Create("Trellon.TrellonObj", newer, sink.Get()), E_FAIL);
    EXPECT_FALSE(refused.As<ITrellonObj>());
    EXPECT_EQ(refused.Create("Trellon.Missing", {}, nullptr), CO_E_CLASSSTRING);
}

}  // namespace

namespace {

// Separates a missing class from a library that fails. A path with no file and a bare file name
// both give CO_E_DLLNOTFOUND, the latter although the library is loaded in this process; a library
// that loads but cannot serve gives CO_E_ERRORINDLL.
TEST_F(ActivationTest, ReportsClassesWhoseLibraryCannotServe) {
    struct Case {
        const char* clsid;
        std::string library;
        HRESULT hr;
    } cases[] = {
        {"{0A000000-0000-0000-0000-000000000001}", "/nonexistent/libGone.so", CO_E_DLLNOTFOUND},
        {"{0A000000-0000-0000-0000-000000000002}", "libTrellon.so", CO_E_DLLNOTFOUND},
        {"{0A000000-0000-0000-0000-000000000003}", NO_ENTRY_LIBRARY, CO_E_ERRORINDLL},
    };
    for (const Case& c : cases) {
        store_->SetValue(Hive::ClassesRoot, std::string("CLSID\\") + c.clsid + "\\InprocServer32",
                         "", registry::Value::String(c.library));
        ComPtr<IUnknown> object;
        EXPECT_EQ(CoCreateInstance(*ParseGuid(c.clsid), nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   object.PutVoid()),
                  c.hr)
            << c.library;
    }
    ComPtr<IUnknown> object;
    // This id has no entry under CLSID, so the lookup ends before any library is tried.
    EXPECT_EQ(CoCreateInstance(LIBID_TRELLONLib, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               object.PutVoid()),
              REGDB_E_CLASSNOTREG);
}

}  // namespace

namespace {

const std::string kVictimClass = "{0C000000-0000-0000-0000-000000000001}";
// Built from kVictimClass, so it must stay below it: globals in one source file are initialised in
// the order they are defined.
const std::string kVictimKey = "CLSID\\" + kVictimClass + "\\InprocServer32";

// Reports only the HRESULT; an object that does get created is released on return. The id must be
// well formed, because the parse result is dereferenced unchecked.
HRESULT Activate(const std::string& clsid) {
    ComPtr<IUnknown> object;
    return CoCreateInstance(*ParseGuid(clsid), nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                            object.PutVoid());
}

TEST_F(ActivationTest, RefusesAStoreWhoseFolderOthersCanWriteTo) {
    // Our class names a library that is not there; an attacker's copy of the store names one of
    // theirs in the same place, and their crashed write leaves a journal of their pages.
    std::string theirs = NO_ENTRY_LIBRARY;
    // The two paths give different results, which tells the test whose entry was read: the absent
    // one leads to CO_E_DLLNOTFOUND, the existing one to CO_E_ERRORINDLL.
    std::string ours = theirs;
    ours.back() = 'x';  // the same length, so the two stores keep the same pages
    store_->SetValue(Hive::ClassesRoot, kVictimKey, "", registry::Value::String(ours));
    store_.reset();
    const std::string victim = folder_.StorePath();
    const std::string attacker = folder_.Folder() + "/attacker/registry.db";
    std::filesystem::create_directories(folder_.Folder() + "/attacker");
    std::filesystem::copy_file(victim, attacker);
    ASSERT_TRUE(
        ExecSql(attacker, "UPDATE vals SET data = '" + theirs + "' WHERE data = '" + ours + "'"));
    // A rollback journal keeps pages as they were before the write, so this one holds pages that
    // name the second path. SQLite looks for it beside the database under the same name plus
    // "-journal", which is where it is copied next.
    ASSERT_TRUE(
        CrashMidWrite(attacker, "UPDATE vals SET data = 'x' WHERE data = '" + theirs + "'", false));
    const std::string planted = victim + "-journal";
    std::filesystem::copy_file(attacker + "-journal", planted);
    const std::string store_folder = folder_.Folder() + "/store";
    const std::string before = FileBytes(victim);

    // Writable by everyone, the same with the sticky bit, and writable by the group only. Each
    // must be refused before the journal is applied, hence the byte comparison after every round.
    for (mode_t mode : {0777, 01777, 0770}) {
        chmod(store_folder.c_str(), mode);
        EXPECT_EQ(Activate(kVictimClass), REGDB_E_READREGDB) << std::oct << mode;
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID("Trellon.TrellonObj", &clsid), REGDB_E_READREGDB);
        EXPECT_TRUE(FileBytes(victim) == before) << "nothing was rolled back into the store";
    }
    chmod(store_folder.c_str(), 0700);
    // Only root can give a file to another owner, so this step is left out for other users. The
    // folder is private again by now, which leaves the journal's owner as the reason to refuse.
    if (geteuid() == 0) {
        // Left behind by someone else while the folder was open to them.
        ASSERT_EQ(chown(planted.c_str(), kNobody, kNobody), 0);
        EXPECT_EQ(Activate(kVictimClass), REGDB_E_READREGDB);
        EXPECT_TRUE(FileBytes(victim) == before);
        ASSERT_EQ(chown(planted.c_str(), 0, 0), 0);
    }
    // The journal is a real one: once it is our own, beside a store only we can change, it is
    // rolled back, and their library is what the class names.
    EXPECT_EQ(Activate(kVictimClass), CO_E_ERRORINDLL);
}

TEST_F(ActivationTest, LookupsAfterACrashedWriteSeeTheLastCommit) {
    store_.reset();
    // The interrupted update would have replaced the class id of StringList. Finding the old id
    // proves that the uncommitted change is not visible to a lookup.
    ASSERT_TRUE(CrashMidWrite(folder_.StorePath(),
                              "UPDATE vals SET data = '{00000000-0000-0000-0000-000000000000}' "
                              "WHERE data = '{49BBAEE7-6F85-4E37-81F6-891BC4CDDBA6}'",
                              true));
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID("Trellon.StringList", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_StringList);
}

TEST_F(ActivationTest, LookupsGoOnWhileAnotherWriterHoldsTheStore) {
    // Starts as a failure, so the test cannot pass if the transaction body does not run.
    HRESULT during = E_FAIL;
    CLSID clsid{};
    store_->Transaction([&] {
        store_->SetValue(Hive::ClassesRoot, "Trellon.StringList\\CLSID", "",
                         registry::Value::String(kVictimClass));
        // Runs while the new value is written but not committed. The lookup must neither wait for
        // the writer nor return kVictimClass.
        during = CLSIDFromProgID("Trellon.StringList", &clsid);
        return E_ABORT;  // rolled back
    });
    EXPECT_EQ(during, S_OK);
    EXPECT_EQ(clsid, CLSID_StringList) << "a lookup reads what was committed";
}

TEST_F(ActivationTest, AReadOnlyStoreServesLookups) {
    store_->SetValue(Hive::ClassesRoot, kVictimKey, "",
                     registry::Value::String("/nonexistent/libGone.so"));
    store_.reset();
    const std::string store_folder = folder_.Folder() + "/store";
    // Root is not bound by file modes, so the child gives up root first; the test process keeps
    // its own rights. Exit code 100 sets a failure to do so apart from a wrong lookup, which gives
    // 1.
    int failed = RunInChild([&] {
        if (!GiveUpRoot(folder_.Folder())) return 100;
        chmod(folder_.StorePath().c_str(), 0400);
        chmod(store_folder.c_str(), 0500);
        CLSID clsid{};
        HRESULT by_progid = CLSIDFromProgID("Trellon.TrellonObj", &clsid);
        HRESULT activated = Activate(kVictimClass);
        // The exit code carries only pass or fail, so the two results are printed for whoever
        // reads the log.
        std::fprintf(stderr, "lookups: 0x%08X 0x%08X\n", static_cast<unsigned>(by_progid),
                     static_cast<unsigned>(activated));
        // CO_E_DLLNOTFOUND is the success case for the activation: the entry was read from the
        // read-only store and only the library it names is absent.
        return by_progid == S_OK && clsid == CLSID_Trellon && activated == CO_E_DLLNOTFOUND ? 0 : 1;
    });
    // Makes the folder writable again, without which its contents could not be deleted by an
    // ordinary user.
    chmod(store_folder.c_str(), 0700);
    EXPECT_EQ(failed, 0);
}

// Damage must be reported as a read error and not as an unregistered class. It is tried at two
// depths: one broken table, then a file with no database structure.
TEST_F(ActivationTest, ReportsADamagedStoreAsAReadError) {
    store_.reset();
    ASSERT_TRUE(CorruptTable(folder_.StorePath(), "vals"));
    EXPECT_EQ(Activate("{22C86AA4-92CE-4620-8EA9-01C394F05CBC}"), REGDB_E_READREGDB);
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID("Trellon.TrellonObj", &clsid), REGDB_E_READREGDB);

    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the next activation reads it.
    std::ofstream(folder_.StorePath(), std::ios::trunc) << std::string(8192, 'x');
    EXPECT_EQ(Activate("{22C86AA4-92CE-4620-8EA9-01C394F05CBC}"), REGDB_E_READREGDB)
        << "not a database at all";
}

TEST_F(ActivationTest, LoadsOnlyPlainLibrariesOfTrustedOwners) {
    const std::string fifo = folder_.Folder() + "/libPipe.so";
    // Opening a FIFO for reading normally blocks until a writer appears, so this entry shows that
    // activation turns it down without waiting on it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto copy = [&](const std::string& name, mode_t mode) {
        std::string path = folder_.Folder() + "/" + name;
        std::filesystem::copy_file(NO_ENTRY_LIBRARY, path);
        // Set explicitly because copy_file carries over the permissions of the source.
        chmod(path.c_str(), mode);
        return path;
    };
    struct Case {
        std::string library;
        HRESULT hr;
    } cases[] = {
        {fifo, CO_E_DLLNOTFOUND},
        {folder_.Folder(), CO_E_DLLNOTFOUND},
        {copy("libOpen.so", 0757), E_ACCESSDENIED},
        {copy("libGroup.so", 0775), E_ACCESSDENIED},
        {copy("libMine.so", 0755), CO_E_ERRORINDLL},
    };
    // Moved into a vector because the case with a foreign owner is added only for root.
    // CO_E_ERRORINDLL marks the accepted file: it passed the checks and was loaded, and only then
    // failed to serve.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    if (geteuid() == 0) {
        std::string foreign = copy("libForeign.so", 0755);
        ASSERT_EQ(chown(foreign.c_str(), kNobody, kNobody), 0);
        all.push_back({foreign, E_ACCESSDENIED});
    }
    for (size_t i = 0; i < all.size(); ++i) {
        // The index supplies the last digit of the id, which works for at most ten cases; index 10
        // would make the id one digit too long.
        std::string clsid = "{0D000000-0000-0000-0000-00000000000" + std::to_string(i) + "}";
        store_->SetValue(Hive::ClassesRoot, "CLSID\\" + clsid + "\\InprocServer32", "",
                         registry::Value::String(all[i].library));
        // In a child: a library that blocks its reader must fail the case, not stop the tests.
        int outcome = RunInChild([&] { return Activate(clsid) == all[i].hr ? 0 : 1; }, 20);
        EXPECT_EQ(outcome, 0) << all[i].library << (outcome < 0 ? ": hung" : "");
    }
}

// Takes the user's store through four states: an entry with an existing library, an entry with a
// missing one, no entry, and no store file. Only the first keeps the system store from being used.
TEST_F(ActivationTest, AUsersRegistrationOverridesTheSystemOne) {
    if (geteuid() != 0) GTEST_SKIP() << "a system store belongs to root";
    TempSystemStore system;
    std::filesystem::create_directories(system.Folder() + "/store");
    // Others may read the system store but not write to it, in line with the refusal of writable
    // folders tested above.
    chmod((system.Folder() + "/store").c_str(), 0755);
    std::filesystem::copy_file(folder_.StorePath(), system.StorePath());
    chmod(system.StorePath().c_str(), 0644);
    const std::string key = "CLSID\\" + GuidToString(CLSID_Trellon);

    // This library exists but cannot serve, so the error proves that the user's entry was chosen;
    // the system store's entry would have succeeded.
    ASSERT_EQ(store_->SetValue(Hive::ClassesRoot, key + "\\InprocServer32", "",
                               registry::Value::String(RealPath(NO_ENTRY_LIBRARY))),
              S_OK);
    ComPtr<IUnknown> object;
    EXPECT_EQ(CoCreateInstance(CLSID_Trellon, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               object.PutVoid()),
              CO_E_ERRORINDLL)
        << "the user's entry is the one used";

    // An entry left by an installation since deleted hides nothing.
    ASSERT_EQ(store_->SetValue(Hive::ClassesRoot, key + "\\InprocServer32", "",
                               registry::Value::String("/nonexistent/libTrellon.so")),
              S_OK);
    EXPECT_EQ(CoCreateInstance(CLSID_Trellon, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               object.PutVoid()),
              S_OK)
        << "a gone library gives way to the system store's";
    // Released before the next creation, so that success there is shown by a new object and not by
    // the one left from this step.
    object.Reset();

    ASSERT_EQ(store_->DeleteKey(Hive::ClassesRoot, key), S_OK);
    EXPECT_EQ(CoCreateInstance(CLSID_Trellon, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               object.PutVoid()),
              S_OK)
        << "the system store serves what the user's does not have";
    // Closed before its file is removed, so the lookup below finds no user store at all.
    store_.reset();
    std::filesystem::remove(folder_.StorePath());
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID("Trellon.TrellonObj", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_Trellon);
}

}  // namespace
