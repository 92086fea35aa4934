// Texts of the result codes the media layer returns.
#pragma once

#include <string>

#include "com/types.h"
#include "media/media_export.h"

/// The media layer's text for `hr`, or the empty string when the code is not one of ours.
QV_MEDIA_EXPORT std::string MediaErrorText(HRESULT hr);
