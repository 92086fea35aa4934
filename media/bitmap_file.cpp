// Frame to BMP: one GstVideoConverter pass does colour conversion and scaling into BGR rows
// padded to 4 bytes (BMP's own row layout); the rows are then written bottom-up to a
// temporary file beside the target, which replaces the target only once it is complete.
#include "bitmap_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "gst_support.h"

#define GST_CAT_DEFAULT qv_media_debug

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;
constexpr int kPixelsPerMetre = 2835;  // 72 dpi
constexpr guint kMaxConverterThreads = 4;

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

std::vector<uint8_t> Headers(int width, int height, size_t image_bytes) {
    std::vector<uint8_t> h(kFileHeaderBytes + kInfoHeaderBytes, 0);
    h[0] = 'B', h[1] = 'M';
    Put32(h, 2, uint32_t(h.size() + image_bytes));
    Put32(h, 10, uint32_t(h.size()));
    Put32(h, 14, kInfoHeaderBytes);
    Put32(h, 18, uint32_t(width));
    Put32(h, 22, uint32_t(height));  // positive: rows stored bottom-up
    Put16(h, 26, 1);                 // planes
    Put16(h, 28, 24);                // bits per pixel
    Put32(h, 34, uint32_t(image_bytes));
    Put32(h, 38, kPixelsPerMetre);
    Put32(h, 42, kPixelsPerMetre);
    return h;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return false;
        data += n, size -= size_t(n);
    }
    return true;
}

HRESULT ResultOfErrno(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS:
            return E_ACCESSDENIED;
        case ENOENT:
        case ENOTDIR:
            return HRESULT_FROM_WIN32(3);  // ERROR_PATH_NOT_FOUND
        case ENOSPC:
        case EDQUOT:
            return HRESULT_FROM_WIN32(112);  // ERROR_DISK_FULL
        case EFBIG:
            return HRESULT_FROM_WIN32(223);  // ERROR_FILE_TOO_LARGE
        default:
            return E_FAIL;
    }
}

/// Writes `bytes` to a new file beside `path` and renames it over `path`, so that a write that
/// fails (disk full, file size limit) leaves what `path` held. Only a regular file (or a link,
/// which is replaced, not followed) is replaced; a device, pipe or folder is refused. Gives 0
/// or the errno value of the failure.
int ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    std::string temp = path + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);  // mode 0600
    if (fd < 0) return errno;
    int error = WriteAll(fd, bytes.data(), bytes.size()) ? 0 : errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) unlink(temp.c_str());
    return error;
}

}  // namespace

BitmapWriter::~BitmapWriter() {
    if (converter_) gst_video_converter_free(converter_);
}

HRESULT BitmapWriter::Write(GstSample* frame, int width, int height, const std::string& path) {
    if (!Convert(frame, width, height)) return E_FAIL;
    const size_t row_bytes = (size_t(width) * 3 + 3) & ~size_t(3);
    const size_t image_bytes = row_bytes * size_t(height);
    std::vector<uint8_t> file = Headers(width, height, image_bytes);
    const size_t header_bytes = file.size();
    file.resize(header_bytes + image_bytes);
    for (int y = 0; y < height; ++y)
        std::memcpy(&file[header_bytes + row_bytes * size_t(height - 1 - y)],
                    &pixels_[row_bytes * size_t(y)], row_bytes);

    const int error = ReplaceFile(path, file);
    if (error != 0) GST_WARNING("could not write %s: %s", path.c_str(), g_strerror(error));
    return error == 0 ? S_OK : ResultOfErrno(error);
}

bool BitmapWriter::Convert(GstSample* frame, int width, int height) {
    GstVideoInfo in, out;
    GstCaps* caps = gst_sample_get_caps(frame);
    GstBuffer* buffer = gst_sample_get_buffer(frame);
    if (!caps || !buffer || !gst_video_info_from_caps(&in, caps)) return false;
    // BGR's default stride is the width in bytes rounded up to 4, as BMP rows are.
    if (!gst_video_info_set_format(&out, GST_VIDEO_FORMAT_BGR, guint(width), guint(height)))
        return false;
    GST_VIDEO_INFO_FPS_N(&out) = GST_VIDEO_INFO_FPS_N(&in);  // the converter insists
    GST_VIDEO_INFO_FPS_D(&out) = GST_VIDEO_INFO_FPS_D(&in);
    pixels_.resize(GST_VIDEO_INFO_SIZE(&out));
    GstVideoConverter* converter = ConverterFor(in, out);
    if (!converter) return false;

    GstVideoFrame src, dst;
    if (!gst_video_frame_map(&src, &in, buffer, GST_MAP_READ)) return false;
    GstBuffer* target = gst_buffer_new_wrapped_full(
        GstMemoryFlags(0), pixels_.data(), pixels_.size(), 0, pixels_.size(), nullptr, nullptr);
    bool ok = gst_video_frame_map(&dst, &out, target, GST_MAP_WRITE);
    if (ok) {
        gst_video_converter_frame(converter, &src, &dst);
        gst_video_frame_unmap(&dst);
    }
    gst_buffer_unref(target);
    gst_video_frame_unmap(&src);
    return ok;
}

GstVideoConverter* BitmapWriter::ConverterFor(const GstVideoInfo& in, const GstVideoInfo& out) {
    if (converter_ && gst_video_info_is_equal(&in, &converter_in_) &&
        gst_video_info_is_equal(&out, &converter_out_))
        return converter_;
    if (converter_) gst_video_converter_free(converter_);
    const guint threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxConverterThreads);
    GstStructure* config =
        gst_structure_new("converter", GST_VIDEO_CONVERTER_OPT_THREADS, G_TYPE_UINT, threads,
                          GST_VIDEO_CONVERTER_OPT_DITHER_METHOD, GST_TYPE_VIDEO_DITHER_METHOD,
                          GST_VIDEO_DITHER_NONE, nullptr);
    converter_ = gst_video_converter_new(const_cast<GstVideoInfo*>(&in),
                                         const_cast<GstVideoInfo*>(&out), config);
    converter_in_ = in;
    converter_out_ = out;
    return converter_;
}
