// Trellon's codec methods: listing the compressors of a category, resolving an identifier to
// a compressor, the dialog questions, and splicing compressors into a rendered graph.
#pragma once

#include <functional>

#include "codec-component/trellon.h"
#include "com/com_ptr.h"
#include "media/graph/interfaces.h"

namespace trellon {

inline constexpr const char* kNoCompressionName = "<<< No Compression >>>";

/// Receives one listed codec: name, identifier, category as passed in.
using CodecListed = std::function<void(BSTR, BSTR, tagMediaCategory)>;

/// The listing: "Direct stream copy" first, then the no-compression entry, then every
/// compressor of the category.
/// Gives the method's HRESULT; the outcome goes to `result`.
HRESULT ListCodecs(tagMediaCategory category, tagTrellonError* result, const CodecListed& listed);

/// A new compressor instance from an identifier, or empty when it cannot be resolved.
ComPtr<IBaseFilter> ResolveCodec(BSTR identifier);

enum class CodecDialog { About, Configure };
/// Whether the codec offers that dialog.
bool CodecHasDialog(BSTR identifier, CodecDialog dialog);
/// Shows the dialog owned by `owner`; nothing for a codec without one.
void ShowCodecDialog(LONG owner, BSTR identifier, CodecDialog dialog);

/// Splices the video and audio compressors into the graph in front of its AVI multiplexer; a
/// stream whose identifier is media::kStreamCopyId is switched to direct stream copy instead.
tagTrellonError InsertCompressors(IUnknown* graph, BSTR video_codec, BSTR audio_codec);

}  // namespace trellon
