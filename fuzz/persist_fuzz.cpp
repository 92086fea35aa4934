// Fuzz target: the control's persisted-stream loader, from a stream and from a storage.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec-component/trellon_obj.h"
#include "com/com_ptr.h"

namespace {

SIZEL Extent(IOleObject* ole) {
    SIZEL size{};
    ole->GetExtent(DVASPECT_CONTENT, &size);
    return size;
}

// A successful load saves back the same twelve bytes with the current version.
void CheckRoundTrip(IPersistStreamInit* persist, const uint8_t* data, size_t size) {
    ComPtr<IStream> out;
    com::CreateMemoryStream(nullptr, 0, out.Put());
    if (FAILED(persist->Save(out.Get(), 1))) __builtin_trap();
    uint8_t saved[16] = {};
    ULONG read = 0;
    out->Seek(0, STREAM_SEEK_SET, nullptr);
    out->Read(saved, sizeof saved, &read);
    if (read != trellon::kStreamSize_bytes || saved[0] != 0x00 || saved[1] != 0x03)
        __builtin_trap();
    for (size_t i = 4; i < 12; ++i)
        if (size < 12 || saved[i] != data[i]) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ComPtr<IPersistStreamInit> persist;
    if (FAILED(trellon::TrellonObj::Create(nullptr, IPersistStreamInit::iid, persist.PutVoid())))
        return 0;
    auto ole = persist.As<IOleObject>(IOleObject::iid);
    ComPtr<IStream> stream;
    com::CreateMemoryStream(data, size, stream.Put());
    HRESULT hr = persist->Load(stream.Get());
    if (SUCCEEDED(hr)) CheckRoundTrip(persist.Get(), data, size);
    // The control has one size: a stream with another is refused and changes nothing.
    SIZEL extent = Extent(ole.Get());
    if (extent.cx != trellon::kNaturalExtent_himetric ||
        extent.cy != trellon::kNaturalExtent_himetric)
        __builtin_trap();

    ComPtr<IStorage> storage;
    com::CreateMemoryStorage(storage.Put());
    ComPtr<IStream> contents;
    storage->CreateStream(u"Contents", STGM_CREATE, 0, 0, contents.Put());
    contents->Write(data, static_cast<ULONG>(size), nullptr);
    auto by_storage = persist.As<IPersistStorage>(IPersistStorage::iid);
    if (by_storage->Load(storage.Get()) != hr) __builtin_trap();
    return 0;
}
