// The component's message table and the lookup of result-code texts.
#include "error_texts.h"

#include "com/system_text.h"
#include "media/error_text.h"

namespace trellon {
namespace {

// Turns numeric codes into readable text in two separate ways. The component's own codes index a
// fixed table, whose order therefore has to follow the code values. HRESULTs are put to the media
// layer first and to the system second, and the answer is limited in length.
constexpr const char* kUnspecified = "Unspecified Error";
constexpr const char* kNoGraphBuilder =
    "The Graph Builder could not be created. Please check that DirectX8 is installed, and is "
    "working properly.";
constexpr const char* kInitialisation = "There was an error during conversion initialisation";

// Indexed by code; codes 13, 15 and 16 have no message of their own.
constexpr const char* kMessages[] = {
    "No Error.",
    "General Application Error",
    "There was a handled exception in the program. The conversion can probably not procceed.",
    kNoGraphBuilder,
    kNoGraphBuilder,
    kNoGraphBuilder,
    "The file could not be rendered. Please check that the format is supported, and that the "
    "compression codecs are compatible!",
    kInitialisation,
    "The conversion was properly initaliased, but could not be started.",
    "The selected video format is not supported",
    "Access to the function was purposely denied. Please contact your software developer.",
    "The conversion could not be started",
    "Not all the files required have been specified. Please select target and source files!",
    kUnspecified,
    "The file writer component could not be created.",
    kUnspecified,
    kUnspecified,
    kInitialisation,
    "The compression filters could not be added.",
    "The graph object could not be retrieved from the sent in pointer",
    "The AVI Mux filter could not be found in the graph",
    "The AVI mux pins could not be retrived from the AVI mux filter",
    "The graph could not disconnect the pins",
    "The compression codec could not be instanciated",
    "The audio compressor pins could not be connected",
    "The video compressor pins could not be connected",
    "The video compressor codec could not be inserted into the graph",
    "The audio compressor codec could not be inserted into the graph",
    "Direct stream copy is not possible: the graph's source cannot pass this stream into the "
    "AVI file as it is",
};

// The limit applies to std::string elements, without a terminator: a text of 3000 is cut to 2046,
// while one of exactly 2046 stays whole.
constexpr size_t kMaxText_chars = 2046;

}  // namespace

const char* ErrorMessage(int32_t code) {
    // The count is made signed so that comparing it with a negative code works as expected. The
    // table has 29 entries, so 28 gives the stream copy message, while 29 and -1 both give
    // kUnspecified.
    constexpr int32_t count = static_cast<int32_t>(std::size(kMessages));
    return code >= 0 && code < count ? kMessages[code] : kUnspecified;
}

std::string ResultText(HRESULT hr) {
    // SUCCEEDED accepts every non-negative value, so S_FALSE gives an empty text just as S_OK
    // does.
    if (SUCCEEDED(hr)) return {};
    std::string text = MediaErrorText(hr);
    // The system is asked only when the media layer has no text, so a media text takes precedence
    // for a code known to both.
    if (text.empty()) text = SystemErrorText(hr);
    if (text.size() > kMaxText_chars) text.resize(kMaxText_chars);
    return text;
}

}  // namespace trellon
