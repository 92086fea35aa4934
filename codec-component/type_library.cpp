// Names, DISPIDs, parameters and help strings of ITrellonObj, _ITrellonObjEvents and
// IStringList; the parameter types come from the slots' own signatures.
#include "type_library.h"

namespace trellon {
namespace {

using Obj = ITrellonObj;
using List = IStringList;

// Names stand in the order of the method's C++ parameters, with the trailing out value pResult
// included.
constexpr const char* kCategoryParams[] = {"Category", "pResult"};
constexpr const char* kErrNumberParams[] = {"errNumber", "pResult"};
constexpr const char* kHrParams[] = {"hr", "pResult"};
// Shared by the two methods that ask about a codec's dialogs, as their parameters agree; if one
// signature changes, it needs its own array.
constexpr const char* kCodecQueryParams[] = {"CodecGuid", "pResult"};
constexpr const char* kShowParams[] = {"HwndParent", "CodecGuid"};
constexpr const char* kInsertParams[] = {"pGraph", "VideoCodecGuid", "AudioCodecGuid", "pResult"};

// Entries follow the slot order of ITrellonObj. The numbers repeat those of TrellonDispid as
// literals, so a change has to be made in both places, and clients that have stored a number rely
// on it staying the same.
constexpr MemberDesc kTrellonMembers[] = {
    Member<&Obj::ListAVICompressionCodecs>(1, "ListAVICompressionCodecs",
                                           "method ListAVICompressionCodecs", kCategoryParams),
    Member<&Obj::TranslateError>(2, "TranslateError", "method TranslateError", kErrNumberParams),
    Member<&Obj::TranslateHRESULT>(3, "TranslateHRESULT", "method TranslateHRESULT", kHrParams),
    Member<&Obj::DoesCodecHaveAboutBox>(4, "DoesCodecHaveAboutBox", "method DoesCodecHaveAboutBox",
                                        kCodecQueryParams),
    Member<&Obj::DoesCodecHaveConfigureBox>(5, "DoesCodecHaveConfigureBox",
                                            "method DoesCodecHaveConfigureBox", kCodecQueryParams),
    Member<&Obj::ShowCodecAboutBox>(6, "ShowCodecAboutBox", "method ShowCodecAboutBox",
                                    kShowParams),
    Member<&Obj::ShowCodecConfigureBox>(7, "ShowCodecConfigureBox", "method ShowCodecConfigureBox",
                                        kShowParams),
    Member<&Obj::InsertCompressorIntoRenderedGraph>(8, "InsertCompressorIntoRenderedGraph",
                                                    "method InsertCompressorIntoRenderedGraph",
                                                    kInsertParams),
};

// Declaration order, the reverse of what FireCompressionCodecListed fills in: CodecName is first
// here and last, args[2], there.
constexpr const char* kEventParams[] = {"CodecName", "CodecGuid", "CodecCategory"};
// The event has no C++ slot to take types from, so they are written by hand. They must match
// kEventParams position by position as well as the variant types that the firing method sets.
constexpr VARTYPE kEventTypes[] = {VT_BSTR, VT_BSTR, VT_I4};
// The number 1 is also that of ListAVICompressionCodecs. They do not clash, because a DISPID has
// meaning only within its own interface.
constexpr MemberDesc kEventMembers[] = {
    {1, "CompressionCodecListed", "method CompressionCodecListed", kEventParams, kEventTypes,
     nullptr},
};

constexpr const char* kItemParams[] = {"Item"};
constexpr const char* kGetParams[] = {"Index", "pResult"};
constexpr const char* kFindParams[] = {"Item", "pResult"};
// Numbers match StringListDispid, 1 to 6. Methods without parameters pass an empty list of names.
constexpr MemberDesc kStringListMembers[] = {
    Member<&List::Add>(1, "Add", "method Add", kItemParams),
    Member<&List::Get>(2, "Get", "method Get", kGetParams),
    Member<&List::RemoveAll>(3, "RemoveAll", "method RemoveAll", {}),
    Member<&List::RemoveTail>(4, "RemoveTail", "method RemoveTail", {}),
    Member<&List::RemoveHead>(5, "RemoveHead", "method RemoveHead", {}),
    Member<&List::Find>(6, "Find", "method Find", kFindParams),
};

}  // namespace

// A const at namespace scope is local to its source file by default. The extern declaration in the
// included header gives these descriptions external linkage, which TrellonObj needs to name this
// one as a template argument.
const InterfaceDesc kTrellonObjDesc = {ITrellonObj::iid, "ITrellonObj", "ITrellonObj Interface",
                                       TKIND_INTERFACE, kTrellonMembers};
// Sinks are reached by DISPID through Invoke and not through a method table, hence the dispatch
// kind where the other two are plain interfaces.
const InterfaceDesc kTrellonEventsDesc = {DIID__ITrellonObjEvents, "_ITrellonObjEvents",
                                          "_ITrellonObjEvents Interface", TKIND_DISPATCH,
                                          kEventMembers};
const InterfaceDesc kStringListDesc = {IStringList::iid, "IStringList", "IStringList Interface",
                                       TKIND_INTERFACE, kStringListMembers};
// The class refers to its descriptions by address, which works because they live as long as the
// program. The second one is the event source and must agree with the identifier that
// TrellonObj::GetGUID reports.
const CoclassDesc kTrellonClass = {CLSID_Trellon, "Trellon", "TrellonObj Class", &kTrellonObjDesc,
                                   &kTrellonEventsDesc};
// The null marks a class that has no event interface.
const CoclassDesc kStringListClass = {CLSID_StringList, "StringList", "StringList Class",
                                      &kStringListDesc, nullptr};

}  // namespace trellon
