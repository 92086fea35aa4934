// The media layer's table of result texts.
#include "error_text.h"

namespace {

// Turns a result code into a fixed English sentence by searching a constant table of code and text
// pairs, and hands the caller its own string.
struct CodeText {
    HRESULT code;
    const char* text;
};

// A new code needs only a new pair here, as the lookup takes its bounds from the array. It goes
// from top to bottom and stops at the first match, so the order matters only if a code is listed
// twice.
constexpr CodeText kMediaTexts[] = {
    {VFW_E_ALREADY_CONNECTED,
     "The operation cannot be performed because the pins are already connected."},
    {VFW_E_NO_ACCEPTABLE_TYPES, "No acceptable media types were found for the connection."},
    {VFW_E_NOT_CONNECTED, "The operation cannot be performed because the pins are not connected."},
    {VFW_E_NOT_FOUND, "An object or name was not found."},
    {VFW_E_CANNOT_CONNECT,
     "No combination of intermediate filters could be found to make the connection."},
    {VFW_E_CANNOT_RENDER, "No combination of filters could be found to render the stream."},
    {VFW_E_WRONG_STATE,
     "The operation could not be performed because the filter is in the wrong state."},
    {VFW_E_TYPE_NOT_ACCEPTED, "This media type is not accepted."},
    {VFW_E_TIMEOUT, "A time-out has expired."},
    {VFW_E_INVALID_FILE_FORMAT, "The file format is invalid."},
    {VFW_E_UNKNOWN_FILE_TYPE, "The media type of this file is not recognized."},
};

}  // namespace

std::string MediaErrorText(HRESULT hr) {
    for (const CodeText& entry : kMediaTexts)
        if (entry.code == hr) return entry.text;
    return {};
}
