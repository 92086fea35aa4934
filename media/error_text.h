// Texts of the result codes the media layer returns.
#pragma once

#include <string>

#include "com/types.h"

/// The media layer's text for `hr`, or the empty string when the code is not one of ours.
std::string MediaErrorText(HRESULT hr);
