// Static descriptions of automation interfaces, and the IDispatch and ITypeInfo served from them:
// names, DISPIDs and parameter types are declared once and drive GetIDsOfNames and Invoke.
#pragma once

#include <array>
#include <cstring>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

#include "dispatch.h"

enum TYPEKIND : int32_t { TKIND_INTERFACE = 3, TKIND_DISPATCH = 4, TKIND_COCLASS = 5 };
inline constexpr int32_t IMPLTYPEFLAG_FDEFAULT = 1;
inline constexpr int32_t IMPLTYPEFLAG_FSOURCE = 2;

/// Calls one interface slot with arguments already converted to the declared types (in
/// declaration order). `result` is out only: when it is not null and the call succeeds it
/// receives the out/retval value (VT_EMPTY for a method without one); otherwise it is left
/// alone. Whatever it held before is not read or freed.
using SlotCall = HRESULT (*)(void* iface, VARIANT* args, VARIANT* result);

/// One method or event of an interface.
struct MemberDesc {
    DISPID dispid;
    const char* name;
    const char* help;
    std::span<const char* const> param_names;
    std::span<const VARTYPE> param_types;  ///< out/retval parameters carry VT_BYREF
    SlotCall call;                         ///< null for the members of an event interface
};

/// One interface: a dual interface (callable slots) or a dispatch-only event interface.
struct InterfaceDesc {
    IID iid;
    const char* name;
    const char* help;
    TYPEKIND kind;
    std::span<const MemberDesc> members;
};

/// One creatable class with its default and source interfaces.
struct CoclassDesc {
    CLSID clsid;
    const char* name;
    const char* help;
    const InterfaceDesc* default_interface;
    const InterfaceDesc* source_interface;  ///< null when the class fires no events
};

/// Type information: an interface of our own, enough for automation hosts. It is not laid out
/// as the platform's ITypeInfo and so answers only its own IID, never the platform's
/// {00020401-0000-0000-C000-000000000046}.
struct ITypeInfo : IUnknown {
    static constexpr IID iid = MakeGuid("6ED50C77-2388-4A25-9182-B60A89792715");

    virtual HRESULT GetGuid(GUID* guid) = 0;
    virtual HRESULT GetTypeKind(TYPEKIND* kind) = 0;
    /// Name and help string of the type (MEMBERID_NIL) or of one member.
    virtual HRESULT GetDocumentation(DISPID memid, BSTR* name, BSTR* help) = 0;
    virtual HRESULT GetMemberCount(UINT* count) = 0;
    virtual HRESULT GetMemberId(UINT index, DISPID* memid) = 0;
    virtual HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) = 0;
    virtual HRESULT Invoke(void* instance, DISPID memid, WORD flags, DISPPARAMS* params,
                           VARIANT* result, EXCEPINFO* excep, UINT* arg_err) = 0;
    /// For a class: its interfaces with their IMPLTYPEFLAG_ flags.
    virtual HRESULT GetImplTypeCount(UINT* count) = 0;
    virtual HRESULT GetImplType(UINT index, int32_t* flags, ITypeInfo** info) = 0;

protected:
    ~ITypeInfo() = default;
};

/// Maps a member name (and its parameter names) to DISPIDs, ignoring letter case.
HRESULT DispGetIDsOfNames(const InterfaceDesc& desc, LPOLESTR* names, UINT count, DISPID* ids);
/// Converts the arguments as declared and calls the member's slot on `iface`. Arguments may be
/// named (rgvarg holds the named ones first, rgdispidNamedArgs giving each one's parameter
/// position as DispGetIDsOfNames hands it out); `result` is out only, as for SlotCall.
HRESULT DispInvoke(const InterfaceDesc& desc, void* iface, DISPID member, WORD flags,
                   DISPPARAMS* params, VARIANT* result, UINT* arg_err);
/// New type information for an interface or a class (one reference for the caller).
HRESULT CreateTypeInfo(const InterfaceDesc& desc, ITypeInfo** info);
HRESULT CreateClassTypeInfo(const CoclassDesc& desc, ITypeInfo** info);

namespace com_detail {

// How a C++ parameter type travels in a variant.
template <typename T, typename = void>
struct ArgTraits;

template <typename T, VARTYPE Vt>
struct InArg {
    static constexpr VARTYPE vt = Vt;
    using Holder = T;
    static T Take(VARIANT* v) {
        T value;
        std::memcpy(&value, &v->lVal, sizeof value);
        return value;
    }
    static T Pass(T& h) { return h; }
    static void Store(T&, HRESULT, VARIANT*) {}
};

template <typename T, VARTYPE Vt>
struct OutArg {
    static constexpr VARTYPE vt = Vt | VT_BYREF;
    using Holder = T;
    static T Take(VARIANT*) { return T{}; }
    static T* Pass(T& h) { return &h; }
    // Written only on success; a string nobody receives is freed.
    static void Store(T& h, HRESULT hr, VARIANT* result) {
        if (!result || FAILED(hr)) {
            if constexpr (std::is_same_v<T, BSTR>) SysFreeString(h);
            return;
        }
        result->vt = Vt;
        std::memcpy(&result->lVal, &h, sizeof h);
    }
};

template <>
struct ArgTraits<LONG> : InArg<LONG, VT_I4> {};
template <>
struct ArgTraits<VARIANT_BOOL> : InArg<VARIANT_BOOL, VT_BOOL> {};
template <>
struct ArgTraits<BSTR> : InArg<BSTR, VT_BSTR> {};
template <>
struct ArgTraits<IUnknown*> : InArg<IUnknown*, VT_UNKNOWN> {};
template <>
struct ArgTraits<IDispatch*> : InArg<IDispatch*, VT_DISPATCH> {};
template <typename E>
struct ArgTraits<E, std::enable_if_t<std::is_enum_v<E>>> : InArg<E, VT_I4> {
    static_assert(sizeof(E) == 4);
};
template <>
struct ArgTraits<LONG*> : OutArg<LONG, VT_I4> {};
template <>
struct ArgTraits<VARIANT_BOOL*> : OutArg<VARIANT_BOOL, VT_BOOL> {};
template <>
struct ArgTraits<BSTR*> : OutArg<BSTR, VT_BSTR> {};
template <typename E>
struct ArgTraits<E*, std::enable_if_t<std::is_enum_v<E>>> : OutArg<E, VT_I4> {};

}  // namespace com_detail

/// The variant types of a method's parameters and the call of its slot, from its signature.
template <auto Method>
struct Slot;

template <typename I, typename... A, HRESULT (I::*Method)(A...)>
struct Slot<Method> {
    static constexpr std::array<VARTYPE, sizeof...(A)> types = {com_detail::ArgTraits<A>::vt...};

    static HRESULT Call(void* iface, VARIANT* args, VARIANT* result) {
        return CallWith(static_cast<I*>(iface), args, result, std::index_sequence_for<A...>{});
    }

private:
    template <size_t... N>
    static HRESULT CallWith(I* self, [[maybe_unused]] VARIANT* args,
                            [[maybe_unused]] VARIANT* result, std::index_sequence<N...>) {
        std::tuple<typename com_detail::ArgTraits<A>::Holder...> held{
            com_detail::ArgTraits<A>::Take(args + N)...};
        HRESULT hr = (self->*Method)(com_detail::ArgTraits<A>::Pass(std::get<N>(held))...);
        if (result && SUCCEEDED(hr)) VariantInit(result);  // out only: not cleared
        (com_detail::ArgTraits<A>::Store(std::get<N>(held), hr, result), ...);
        return hr;
    }
};

/// A member of a dual interface whose slot is `Method`.
template <auto Method>
constexpr MemberDesc Member(DISPID dispid, const char* name, const char* help,
                            std::span<const char* const> param_names) {
    return {dispid, name, help, param_names, Slot<Method>::types, &Slot<Method>::Call};
}

/// IDispatch for a dual interface `Dual`, served from its description.
template <typename Dual, const InterfaceDesc& Desc>
class DispatchImpl : public Dual {
public:
    HRESULT GetTypeInfoCount(UINT* pctinfo) override {
        if (!pctinfo) return E_POINTER;
        *pctinfo = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) override {
        if (!ppTInfo) return E_POINTER;
        *ppTInfo = nullptr;
        if (iTInfo != 0) return DISP_E_BADINDEX;
        return CreateTypeInfo(Desc, ppTInfo);
    }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        return DispGetIDsOfNames(Desc, names, count, ids);
    }
    HRESULT Invoke(DISPID member, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO*, UINT* arg_err) override {
        if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        return DispInvoke(Desc, static_cast<Dual*>(this), member, flags, params, result, arg_err);
    }
};
