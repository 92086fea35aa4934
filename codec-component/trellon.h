// The codec-manager component Trellon as its clients see it: class and interface identifiers,
// enumerations, dispatch identifiers and the interfaces' slots.
#pragma once

#include "com/dispatch.h"

inline constexpr GUID LIBID_TRELLONLib = MakeGuid("73D77525-0DC4-41A9-9690-E34D2F21B339");
inline constexpr CLSID CLSID_Trellon = MakeGuid("22C86AA4-92CE-4620-8EA9-01C394F05CBC");
inline constexpr CLSID CLSID_StringList = MakeGuid("49BBAEE7-6F85-4E37-81F6-891BC4CDDBA6");
inline constexpr IID DIID__ITrellonObjEvents = MakeGuid("DF719711-BB78-4E1A-B265-2D0BFBCA08E1");

inline constexpr const char* kTrellonProgID = "Trellon.TrellonObj";
inline constexpr const char* kStringListProgID = "Trellon.StringList";

enum tagMediaCategory : int32_t {
    CodecCategoryVideo = 0,
    CodecCategoryAudio = 1,
};

enum tagTrellonError : int32_t {
    tlErrorNoError = 0,
    tlErrorGeneric = 1,
    tlErrorException = 2,
    tlErrorSysDeviceEnumCreationFailed = 3,
    tlErrorCreateClassEnumeratorFailed = 4,
    tlErrorCreateGraphBuilderFailed = 5,
    tlErrorGraphRenderFailed = 6,
    tlErrorMediaControlNotRetrieved = 7,
    tlErrorGraphCouldNotBeRun = 8,
    tlErrorVideoFormatNotSupported = 9,
    tlErrorAccessPurposelyDenied = 10,
    tlErrorConversionFailed = 11,
    tlErrorInvalidFilesSpecified = 12,
    tlErrorAlreadyConverting = 13,
    tlErrorFileWriterFilterNotAdded = 14,
    tlErrorRendererNotAdded = 15,
    tlErrorTeeFilterNotInserted = 16,
    tlErrorGraphReorganizationFailed = 17,
    tlErrorCompressionFiltersNotAdded = 18,
    tlErrorGraphObjectUnavailable = 19,
    tlErrorAviMuxNotFound = 20,
    tlErrorAviMuxPinsNotRetrieved = 21,
    tlErrorCouldNotDisconnect = 22,
    tlErrorCouldNotCreateCompressor = 23,
    tlErrorAudioCompressorPinConnect = 24,
    tlErrorVideoCompressorPinConnect = 25,
    tlErrorVideoCompressorCouldNotBeAddedToGraph = 26,
    tlErrorAudioCompressorCouldNotBeAddedToGraph = 27,
    tlErrorStreamCopyNotPossible = 28,
};

/// Dispatch identifiers of ITrellonObj, _ITrellonObjEvents and IStringList.
enum TrellonDispid : DISPID {
    DISPID_ListAVICompressionCodecs = 1,
    DISPID_TranslateError = 2,
    DISPID_TranslateHRESULT = 3,
    DISPID_DoesCodecHaveAboutBox = 4,
    DISPID_DoesCodecHaveConfigureBox = 5,
    DISPID_ShowCodecAboutBox = 6,
    DISPID_ShowCodecConfigureBox = 7,
    DISPID_InsertCompressorIntoRenderedGraph = 8,
    DISPID_CompressionCodecListed = 1,
};

enum StringListDispid : DISPID {
    DISPID_Add = 1,
    DISPID_Get = 2,
    DISPID_RemoveAll = 3,
    DISPID_RemoveTail = 4,
    DISPID_RemoveHead = 5,
    DISPID_Find = 6,
};

/// The codec manager. Every method reports its outcome in a tagTrellonError out value and
/// returns success, unless said otherwise.
struct ITrellonObj : IDispatch {
    static constexpr IID iid = MakeGuid("AC14B81A-CB8E-4B37-885E-5713C0BF3B04");

    /// Fires CompressionCodecListed once per entry of the category: "Direct stream copy"
    /// (identifier "copy"), the no-compression entry, then every compressor.
    virtual HRESULT ListAVICompressionCodecs(tagMediaCategory Category,
                                             tagTrellonError* pResult) = 0;
    /// The message text of one of the component's result codes.
    virtual HRESULT TranslateError(tagTrellonError errNumber, BSTR* pResult) = 0;
    /// The text of a media or system result code; empty for success codes and unknown codes.
    virtual HRESULT TranslateHRESULT(LONG hr, BSTR* pResult) = 0;
    virtual HRESULT DoesCodecHaveAboutBox(BSTR CodecGuid, VARIANT_BOOL* pResult) = 0;
    virtual HRESULT DoesCodecHaveConfigureBox(BSTR CodecGuid, VARIANT_BOOL* pResult) = 0;
    virtual HRESULT ShowCodecAboutBox(LONG HwndParent, BSTR CodecGuid) = 0;
    virtual HRESULT ShowCodecConfigureBox(LONG HwndParent, BSTR CodecGuid) = 0;
    /// Splices the chosen compressors in front of the AVI multiplexer of a rendered graph; "copy"
    /// for a stream switches it to direct stream copy instead.
    virtual HRESULT InsertCompressorIntoRenderedGraph(IUnknown* pGraph, BSTR VideoCodecGuid,
                                                      BSTR AudioCodecGuid,
                                                      tagTrellonError* pResult) = 0;

protected:
    ~ITrellonObj() = default;
};

/// An ordered list of automation strings; an absent (null) string is kept apart from "".
struct IStringList : IDispatch {
    static constexpr IID iid = MakeGuid("38B76D9D-08C8-422A-9FE1-BD0E985B8082");

    virtual HRESULT Add(BSTR Item) = 0;
    virtual HRESULT Get(LONG Index, BSTR* pResult) = 0;
    virtual HRESULT RemoveAll() = 0;
    virtual HRESULT RemoveTail() = 0;
    virtual HRESULT RemoveHead() = 0;
    virtual HRESULT Find(BSTR Item, LONG* pResult) = 0;

protected:
    ~IStringList() = default;
};

inline constexpr IID IID_ITrellonObj = ITrellonObj::iid;
inline constexpr IID IID_IStringList = IStringList::iid;
