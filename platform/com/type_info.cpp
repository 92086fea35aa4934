// GetIDsOfNames, Invoke and type information served from static interface descriptions.
#include "type_info.h"

#include <cstdint>
#include <new>
#include <vector>

#include "module.h"

namespace {

// Serves name lookup, calls and type queries from constant interface descriptions. A late-bound
// call first turns names into ids with DispGetIDsOfNames; DispInvoke then finds the member by id,
// places and converts the arguments into declaration order, and calls its slot. TypeInfo wraps one
// interface or one class description and forwards lookups and calls to those same functions. The
// descriptions are referenced and not copied, so they must outlive the objects made from them.
bool SameNameNoCase(const char* ascii, const OLECHAR* wide) {
    if (!wide) return false;
    for (; *ascii && *wide; ++ascii, ++wide) {
        char16_t a = static_cast<unsigned char>(*ascii);
        char16_t b = *wide;
        // Only ASCII letters are folded (adding 32 turns 'A' into 'a'), so the result does not
        // depend on the locale.
        if (a >= 'A' && a <= 'Z') a += 32;
        if (b >= 'A' && b <= 'Z') b += 32;
        if (a != b) return false;
    }
    // Both strings must end together; otherwise "Play" would match "PlayAll".
    return *ascii == 0 && *wide == 0;
}

// The pointer leads into the description's own array, so nothing is to be freed; null means that
// no member has this id.
const MemberDesc* FindMember(const InterfaceDesc& desc, DISPID id) {
    for (const MemberDesc& m : desc.members)
        if (m.dispid == id) return &m;
    return nullptr;
}

// VT_BYREF in a declared type marks an out/retval parameter, whose value returns through `result`
// and not through rgvarg.
bool IsRetval(VARTYPE vt) { return (vt & VT_BYREF) != 0; }

size_t InCount(const MemberDesc& m) {
    size_t n = 0;
    for (VARTYPE vt : m.param_types) n += IsRetval(vt) ? 0 : 1;
    return n;
}

// Where each in-parameter's value lies in rgvarg: the named arguments come first, in the order
// of rgdispidNamedArgs, then the positional ones, last parameter first. Needs as many
// arguments as in-parameters and no more names than arguments.
HRESULT PlaceArguments(const DISPPARAMS& params, std::vector<size_t>& from, UINT* arg_err) {
    constexpr size_t kUnplaced = SIZE_MAX;
    from.assign(params.cArgs, kUnplaced);
    // Cannot wrap, because DispInvoke has already refused more names than arguments. With 3
    // arguments of which 1 is named, 2 are positional: from[0] = 2 and from[1] = 1, and a name
    // with id 2 sets from[2] = 0.
    size_t positional = params.cArgs - params.cNamedArgs;
    for (size_t i = 0; i < positional; ++i) from[i] = params.cArgs - 1 - i;
    for (size_t k = 0; k < params.cNamedArgs; ++k) {
        // A name is an in-parameter's position, given once and not also by position.
        DISPID id = params.rgdispidNamedArgs[k];
        if (id < 0 || static_cast<size_t>(id) >= from.size() || from[id] != kUnplaced) {
            if (arg_err) *arg_err = static_cast<UINT>(k);
            return DISP_E_PARAMNOTFOUND;
        }
        from[id] = k;
    }
    // No kUnplaced is left here: the positional arguments and the names add up to cArgs, and each
    // has filled a different entry. ConvertArguments can therefore index rgvarg with every entry.
    return S_OK;
}

// Converts each in-parameter's value from rgvarg into `args` (declaration order).
HRESULT ConvertArguments(const MemberDesc& m, const DISPPARAMS& params, std::vector<VARIANT>& args,
                         UINT* arg_err) {
    std::vector<size_t> from;
    HRESULT hr = PlaceArguments(params, from, arg_err);
    // `i` counts in-parameters but also indexes param_types and `args`, so a member must declare
    // its in-parameters before its out/retval ones.
    for (size_t i = 0; SUCCEEDED(hr) && i < from.size(); ++i) {
        hr = VariantChangeType(&args[i], &params.rgvarg[from[i]], 0, m.param_types[i]);
        if (FAILED(hr)) {
            if (arg_err) *arg_err = static_cast<UINT>(from[i]);
            // Overflow and lack of memory keep their own codes; other failures, such as
            // DISP_E_BADVARTYPE, reach the caller as a type mismatch.
            if (hr != DISP_E_OVERFLOW && hr != E_OUTOFMEMORY) hr = DISP_E_TYPEMISMATCH;
        }
    }
    return hr;
}

class TypeInfo final : public RefCounted<ITypeInfo> {
public:
    // Exactly one of the two pointers is set, by the factory functions below; the methods tell an
    // interface from a class by testing which one it is.
    TypeInfo(const InterfaceDesc* iface, const CoclassDesc* coclass)
        : iface_(iface), coclass_(coclass) {
        // Each live object holds one module lock, given back in the destructor.
        com::LockModule();
    }
    ~TypeInfo() override { com::UnlockModule(); }

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return QueryOne(riid, ppv, ITypeInfo::iid);
    }
    HRESULT GetGuid(GUID* guid) override {
        if (!guid) return E_POINTER;
        *guid = iface_ ? iface_->iid : coclass_->clsid;
        return S_OK;
    }
    HRESULT GetTypeKind(TYPEKIND* kind) override {
        if (!kind) return E_POINTER;
        *kind = iface_ ? iface_->kind : TKIND_COCLASS;
        return S_OK;
    }
    // Either output may be null if the caller does not want it. A class has no members, so for it
    // any id but MEMBERID_NIL is not found.
    HRESULT GetDocumentation(DISPID memid, BSTR* name, BSTR* help) override {
        const char* n = iface_ ? iface_->name : coclass_->name;
        const char* h = iface_ ? iface_->help : coclass_->help;
        if (memid != MEMBERID_NIL) {
            const MemberDesc* m = iface_ ? FindMember(*iface_, memid) : nullptr;
            if (!m) return TYPE_E_ELEMENTNOTFOUND;
            n = m->name;
            h = m->help;
        }
        if (name) *name = SysAllocStringUtf8(n);
        if (help) *help = SysAllocStringUtf8(h);
        return S_OK;
    }
    HRESULT GetMemberCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = iface_ ? static_cast<UINT>(iface_->members.size()) : 0;
        return S_OK;
    }
    HRESULT GetMemberId(UINT index, DISPID* memid) override {
        if (!memid) return E_POINTER;
        if (!iface_ || index >= iface_->members.size()) return TYPE_E_ELEMENTNOTFOUND;
        *memid = iface_->members[index].dispid;
        return S_OK;
    }
    HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) override {
        if (!iface_) return DISP_E_UNKNOWNNAME;
        return DispGetIDsOfNames(*iface_, names, count, ids);
    }
    HRESULT Invoke(void* instance, DISPID memid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO*, UINT* arg_err) override {
        // `instance` is untyped and the slot casts it to the described interface, so it must be a
        // pointer to exactly that interface and not to another base of the object.
        if (!iface_ || !instance) return E_INVALIDARG;
        return DispInvoke(*iface_, instance, memid, flags, params, result, arg_err);
    }
    HRESULT GetImplTypeCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = coclass_ ? (coclass_->source_interface ? 2 : 1) : 0;
        return S_OK;
    }
    HRESULT GetImplType(UINT index, int32_t* flags, ITypeInfo** info) override {
        if (!info) return E_POINTER;
        *info = nullptr;
        UINT count = 0;
        // The count is 0 for an interface, so the check below returns before coclass_ is
        // dereferenced.
        GetImplTypeCount(&count);
        if (index >= count) return TYPE_E_ELEMENTNOTFOUND;
        const InterfaceDesc* d =
            index == 0 ? coclass_->default_interface : coclass_->source_interface;
        // Index 0 gives 1 (default), index 1 gives 3 (default and source).
        if (flags) *flags = IMPLTYPEFLAG_FDEFAULT | (index == 1 ? IMPLTYPEFLAG_FSOURCE : 0);
        return CreateTypeInfo(*d, info);
    }

private:
    const InterfaceDesc* iface_;
    const CoclassDesc* coclass_;
};

}  // namespace

// Fills every entry of `ids` even on failure, so a caller can see which names were unknown. If the
// member itself is unknown, its parameter names cannot be looked up and become DISPID_UNKNOWN too.
HRESULT DispGetIDsOfNames(const InterfaceDesc& desc, LPOLESTR* names, UINT count, DISPID* ids) {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    const MemberDesc* member = nullptr;
    for (const MemberDesc& m : desc.members)
        if (SameNameNoCase(m.name, names[0])) member = &m;
    HRESULT hr = member ? S_OK : DISP_E_UNKNOWNNAME;
    ids[0] = member ? member->dispid : DISPID_UNKNOWN;
    // Further names are parameter names; their ids are their positions.
    for (UINT i = 1; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        for (size_t k = 0; member && k < member->param_names.size(); ++k)
            if (SameNameNoCase(member->param_names[k], names[i])) ids[i] = static_cast<DISPID>(k);
        if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT DispInvoke(const InterfaceDesc& desc, void* iface, DISPID member, WORD flags,
                   DISPPARAMS* params, VARIANT* result, UINT* arg_err) {
    const MemberDesc* m = FindMember(desc, member);
    // Members of an event interface have no slot to call, and only method calls are served: flags
    // without DISPATCH_METHOD end here.
    if (!m || !m->call || !(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
    if (!params || (params->cArgs && !params->rgvarg)) return E_INVALIDARG;
    if (params->cNamedArgs > params->cArgs || (params->cNamedArgs && !params->rgdispidNamedArgs))
        return E_INVALIDARG;
    // There are no optional arguments: the count must equal the in-parameters, without the retval.
    if (params->cArgs != InCount(*m)) return DISP_E_BADPARAMCOUNT;
    std::vector<VARIANT> args(m->param_types.size());
    // Must come before the conversion, since VariantChangeType clears its destination before
    // writing to it.
    for (VARIANT& v : args) VariantInit(&v);
    HRESULT hr = ConvertArguments(*m, *params, args, arg_err);
    if (SUCCEEDED(hr)) hr = m->call(iface, args.data(), result);
    // Runs on success and failure alike. The slot only borrows the converted strings and
    // interfaces, so a method that keeps one must take its own copy or reference.
    for (VARIANT& v : args) VariantClear(&v);
    return hr;
}

// The new object starts with one reference, which passes to the caller.
HRESULT CreateTypeInfo(const InterfaceDesc& desc, ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = new (std::nothrow) TypeInfo(&desc, nullptr);
    return *info ? S_OK : E_OUTOFMEMORY;
}

HRESULT CreateClassTypeInfo(const CoclassDesc& desc, ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = new (std::nothrow) TypeInfo(nullptr, &desc);
    return *info ? S_OK : E_OUTOFMEMORY;
}
