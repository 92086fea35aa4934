// An event sink for tests: records each dispatch call it receives; can be told to fail.
#pragma once

#include <string>
#include <vector>

#include "com/dispatch.h"

// Each dispatch call is appended to calls before the preset answer is returned, so a sink told to
// fail still shows what it was sent.
class RecordingSink final : public RefCounted<IDispatch> {
public:
    struct Call {
        DISPID dispid;
        std::vector<std::string> args;  // each argument as text, in automation order
        std::vector<VARTYPE> types;
    };

    RecordingSink(const IID& events, HRESULT answer = S_OK) : events_(events), answer_(answer) {}

    // Answers the event interface's own IID with the same IDispatch pointer, which lets a source
    // ask for its specific events interface. The reference added here belongs to the caller.
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (ppv && riid == events_) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        return QueryOne(riid, ppv, IDispatch::iid);
    }
    HRESULT GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO*, UINT*) override {
        Call call{id, {}, {}};
        // Sticky: one call with another IID leaves this false for good, whereas the last_ fields
        // and result_given describe just the latest call.
        iid_was_null = iid_was_null && riid == IID_NULL;
        last_lcid = lcid;
        last_flags = flags;
        result_given = result != nullptr;
        // Automation passes arguments last to first, so args[0] is the call's final argument.
        for (uint32_t i = 0; i < params->cArgs; ++i) {
            VARIANT text;
            VariantInit(&text);
            // Taken before the conversion, so it keeps the type sent rather than VT_BSTR.
            call.types.push_back(params->rgvarg[i].vt);
            VariantChangeType(&text, &params->rgvarg[i], 0, VT_BSTR);
            call.args.push_back(Utf8FromBstr(text.bstrVal));
            VariantClear(&text);
        }
        calls.push_back(call);
        return answer_;
    }

    std::vector<Call> calls;
    bool iid_was_null = true;
    bool result_given = false;
    LCID last_lcid = 0;
    WORD last_flags = 0;

private:
    IID events_;
    HRESULT answer_;
};
