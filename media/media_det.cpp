// The media detector on GStreamer: a decoding pipeline kept open on one file, its streams in
// container order, and frame grabs written as BMP files.
#include "media_det.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <new>

#include "bitmap_file.h"
#include "frame_reader.h"
#include "media/stream_copy/stored_probe.h"
#include "source_pipeline.h"

// Answers probe queries and frame grabs from one source pipeline held between calls. Opening a
// file checks the path, then lets OpenVideoFrames fill the source and the frame reader; the stream
// queries read the facts of the stream picked with put_CurrentStream, while grabs go through the
// reader to the bitmap writer. Until a file has been opened, the queries return E_UNEXPECTED.
// Letting go of a movie passes it to KeepVideoFrames, and the KeepOpenedMovie objects at the end
// adjust the counts behind that keeping.
#define GST_CAT_DEFAULT qv_media_debug

namespace {

constexpr LONG kMaxBitmapSide = 16384;
// Tighter than the side limit alone: 16384 x 4096 is exactly 67108864 pixels and passes, 16384 x
// 16384 does not.
constexpr double kMaxBitmapPixels = 64.0 * 1024 * 1024;

/// Fails early, with a plain code, on a path that cannot be opened for reading.
HRESULT CheckReadable(const std::string& path) {
    struct stat st {};
    if (path.empty()) return E_INVALIDARG;
    if (stat(path.c_str(), &st) != 0)
        return errno == EACCES ? E_ACCESSDENIED : HRESULT_FROM_WIN32(2);  // file not found
    if (S_ISDIR(st.st_mode)) return E_INVALIDARG;
    // stat() needs no read permission on the file itself, so an unreadable file gets this far.
    if (access(path.c_str(), R_OK) != 0) return E_ACCESSDENIED;
    if (st.st_size == 0) return VFW_E_INVALID_FILE_FORMAT;
    return S_OK;
}

// With source_ null no movie is open; with source_ set but reader_ null the movie has no video to
// grab, which WriteBitmapBits reports as VFW_E_NOT_FOUND.
class MediaDet final : public RefCounted<IMediaDet> {
public:
    ~MediaDet() { Close(); }

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return QueryOne(riid, ppv, IID_IMediaDet);
    }

    HRESULT put_Filename(BSTR path) override {
        // Comes before any check, so a failed call also leaves the old movie closed, and before
        // path_ changes, because Close() hands the old path on with its pipeline.
        Close();
        if (!path) return E_POINTER;
        const std::string file = Utf8FromBstr(path);
        HRESULT hr = CheckReadable(file);
        if (FAILED(hr)) return hr;
        path_ = file;
        return OpenVideoFrames(file, &source_, &reader_);
    }

    HRESULT get_OutputStreams(LONG* count) override {
        if (!count) return E_POINTER;
        *count = source_ ? LONG(source_->streams().size()) : 0;
        return source_ ? S_OK : E_UNEXPECTED;
    }

    HRESULT put_CurrentStream(LONG index) override {
        if (!source_) return E_UNEXPECTED;
        if (index < 0 || size_t(index) >= source_->streams().size()) return E_INVALIDARG;
        current_ = index;
        return S_OK;
    }

    HRESULT get_StreamTypeB(BSTR* type) override {
        if (!type) return E_POINTER;
        *type = nullptr;
        const StreamFacts* s = Current();
        if (!s) return E_UNEXPECTED;
        *type = SysAllocStringUtf8(GuidToString(s->major_type));
        return *type ? S_OK : E_OUTOFMEMORY;
    }

    HRESULT get_StreamLength(double* length_s) override {
        if (!length_s) return E_POINTER;
        const StreamFacts* s = Current();
        *length_s = s ? s->length_s : 0;
        return s ? S_OK : E_UNEXPECTED;
    }

    HRESULT get_FrameRate(double* rate) override {
        if (!rate) return E_POINTER;
        // A rate of 30000 over 1001 gives about 29.97; without a positive numerator the division
        // is skipped and the rate is 0.
        const StreamFacts* s = Current();
        *rate = s && s->fps_num > 0 ? double(s->fps_num) / s->fps_den : 0;
        return s ? S_OK : E_UNEXPECTED;
    }

    // Frames come from the file's first video stream, whichever stream is current: callers
    // scan every stream before grabbing.
    HRESULT WriteBitmapBits(double time_s, LONG width, LONG height, BSTR path) override {
        if (!path || !*path) return E_POINTER;
        // Written as !(time_s >= 0) so that NaN is refused along with negative times.
        if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
            double(width) * height > kMaxBitmapPixels || !(time_s >= 0))
            return E_INVALIDARG;
        if (!reader_) return source_ ? VFW_E_NOT_FOUND : E_UNEXPECTED;
        GstSample* frame = nullptr;
        HRESULT hr = reader_->FrameAt(time_s, &frame);
        if (FAILED(hr)) return hr;
        return writer_.Write(frame, width, height, Utf8FromBstr(path));
    }

    HRESULT get_PictureAspect(double* aspect) override {
        if (!aspect) return E_POINTER;
        *aspect = 0;
        if (!source_ || !source_->frames()) return source_ ? VFW_E_NOT_FOUND : E_UNEXPECTED;
        // The caps the decoded frames came with since the preroll.
        GstRef<GstPad> pad = GstRef<GstPad>::Adopt(
            gst_element_get_static_pad(GST_ELEMENT(source_->frames()), "sink"));
        GstRef<GstCaps> caps =
            GstRef<GstCaps>::Adopt(pad ? gst_pad_get_current_caps(pad.Get()) : nullptr);
        // Caps are null until the pad has negotiated a format, and empty caps have no structure 0
        // to read.
        if (!caps || gst_caps_is_empty(caps.Get())) return VFW_E_NOT_FOUND;
        const GstStructure* s = gst_caps_get_structure(caps.Get(), 0);
        int width = 0, height = 0, par_n = 1, par_d = 1;
        if (!gst_structure_get_int(s, "width", &width) ||
            !gst_structure_get_int(s, "height", &height) || width <= 0 || height <= 0)
            return VFW_E_NOT_FOUND;
        // A missing or non-positive pixel aspect ratio counts as square pixels. With 4:3 pixels,
        // 1440 x 1080 gives 5760 / 3240, about 1.78.
        if (!gst_structure_get_fraction(s, "pixel-aspect-ratio", &par_n, &par_d) || par_n <= 0 ||
            par_d <= 0)
            par_n = par_d = 1;
        *aspect = double(width) * par_n / (double(height) * par_d);
        return S_OK;
    }

private:
    // The pointer leads into the source's own stream list, so it must not be used after Close().
    // The range check also covers a movie with no streams, where current_ is still 0.
    const StreamFacts* Current() const {
        if (!source_ || size_t(current_) >= source_->streams().size()) return nullptr;
        return &source_->streams()[size_t(current_)];
    }

    void Close() {
        if (source_) KeepVideoFrames(path_, std::move(source_), std::move(reader_));
        // Leaves both members null whatever the callee did with the moved pointers.
        reader_.reset();
        source_.reset();
        current_ = 0;
    }

    std::string path_;
    std::unique_ptr<SourcePipeline> source_;
    std::unique_ptr<FrameReader> reader_;
    BitmapWriter writer_;
    LONG current_ = 0;
};

}  // namespace

KeepOpenedMovie::KeepOpenedMovie() {
    // Both counts rise by one here and fall by one in the destructor, so overlapping instances add
    // up.
    KeepVideoFramesFor(+1);
    media::KeepStoredMovieFor(+1);
}

KeepOpenedMovie::~KeepOpenedMovie() {
    media::KeepStoredMovieFor(-1);
    KeepVideoFramesFor(-1);
}

HRESULT CreateMediaDet(IMediaDet** detector) {
    if (!detector) return E_POINTER;
    // GStreamer starts here rather than at the first file, so opening a movie does not pay
    // for loading the plugin registry.
    EnsureGstreamer();
    *detector = new (std::nothrow) MediaDet();
    return *detector ? S_OK : E_OUTOFMEMORY;
}
