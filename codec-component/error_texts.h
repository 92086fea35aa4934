// Message texts of the component's result codes, and texts of media and system result codes.
#pragma once

#include <string>

#include "codec-component/trellon.h"

namespace trellon {

/// The message of one tagTrellonError code; codes outside the table give "Unspecified Error".
const char* ErrorMessage(int32_t code);

/// The text of a result code: empty for success codes; the media layer's text for its codes;
/// else the system's text; else empty.
std::string ResultText(HRESULT hr);

}  // namespace trellon
