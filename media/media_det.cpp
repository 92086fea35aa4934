// Placeholder until the GStreamer detector lands.
#include "media_det.h"

HRESULT CreateMediaDet(IMediaDet** detector) {
    if (detector) *detector = nullptr;
    return E_NOTIMPL;
}
