// Writes a decoded video frame as a 24-bit BMP file of a given size. Private to media/.
#pragma once

#include <gst/video/video.h>

#include <string>
#include <vector>

#include "com/types.h"

class BitmapWriter {
public:
    BitmapWriter() = default;
    BitmapWriter(const BitmapWriter&) = delete;
    BitmapWriter& operator=(const BitmapWriter&) = delete;
    ~BitmapWriter();

    /// Scales `frame` to width x height (stretched) and writes it to `path` as a bottom-up
    /// 24-bit BMP, replacing the file. Any failure to write gives a failure code.
    HRESULT Write(GstSample* frame, int width, int height, const std::string& path);

private:
    bool Convert(GstSample* frame, int width, int height);
    GstVideoConverter* ConverterFor(const GstVideoInfo& in, const GstVideoInfo& out);

    GstVideoConverter* converter_ = nullptr;  // reused while the sizes and formats stay
    GstVideoInfo converter_in_{};
    GstVideoInfo converter_out_{};
    std::vector<uint8_t> pixels_;  // top-down BGR rows, padded to 4 bytes
};
