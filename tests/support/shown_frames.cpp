// Grabs each frame as a small bitmap through the media detector and reads its pictured index.
#include "shown_frames.h"

#include "com/bstr.h"
#include "com/com_ptr.h"
#include "media/media_det.h"
#include "process_temp_folder.h"
#include "test_movies.h"

std::vector<int> ShownFrames(const std::string& movie, int first, int count, double rate) {
    static const ProcessTempFolder folder("qv-shown-");
    ComPtr<IMediaDet> det;
    CreateMediaDet(det.Put());
    std::vector<int> shown;
    if (FAILED(det->put_Filename(Bstr(movie).Get()))) return shown;
    const std::string bitmap = folder.Path("shown.bmp");
    for (int k = first; k < first + count; ++k) {
        det->WriteBitmapBits(k / rate, 64, 48, Bstr(bitmap).Get());
        auto read = ReadBmp(bitmap);
        shown.push_back(read ? FrameIndexInBitmap(*read) : -1);
    }
    return shown;
}
