// The system's texts for result codes: system error numbers (facility 7) in the words of the C
// library's strerror, and the general object-model codes.
#pragma once

#include <string>

#include "types.h"

/// The system's text for `hr`, or the empty string when the system has none.
std::string SystemErrorText(HRESULT hr);
