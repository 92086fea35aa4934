// The media library shows its clients only what they use: its entry points, the creation
// functions and a few rules; nothing of the object model, the store or its internals.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <string>

namespace {

// "QWidget::move" and the like.
bool IsQtMember(const std::string& symbol) {
    return symbol.size() > 1 && symbol[0] == 'Q' &&
           std::isupper(static_cast<unsigned char>(symbol[1])) &&
           symbol.find("::") != std::string::npos;
}

TEST(MediaLibraryTest, ExportsOnlyWhatItsClientsUse) {
    std::string command = std::string("nm -D -C --defined-only '") + QV_MEDIA_LIBRARY + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> exported;
    char line[1024];
    while (fgets(line, sizeof line, pipe)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        // "address type name(arguments)": the name without its arguments.
        size_t name = text.find(' ', text.find(' ') + 1);
        if (name == std::string::npos) continue;
        std::string symbol = text.substr(name + 1, text.find('(', name) - name - 1);
        // The linker's own marks, and what other libraries' headers export on purpose: the
        // standard library's vague-linkage objects, Qt's inline members (kept out of line in
        // an unoptimised build).
        if (symbol.starts_with("_") || symbol.find("std::") != std::string::npos ||
            IsQtMember(symbol))
            continue;
        exported.insert(symbol);
    }
    ASSERT_EQ(pclose(pipe), 0);
    const std::set<std::string> expected = {
        "CreateBindCtx",
        "CreateFilterFromDescription",
        "CreateFilterFromFactory",
        "CreateFilterGraph",
        "CreateMediaDet",
        "CreatePlaybackGraph",
        "CreateSmartRenderEngine",
        "CreateSystemDeviceEnum",
        "CreateTimeline",
        "DllCanUnloadNow",
        "DllGetClassObject",
        "DllRegisterServer",
        "DllUnregisterServer",
        "FinishMediaWarmUp",
        "KeepOpenedMovie::KeepOpenedMovie",
        "KeepOpenedMovie::~KeepOpenedMovie",
        "MediaErrorText[abi:cxx11]",
        "MkParseDisplayName",
        "OleCreatePropertyFrame",
        "StartCopyWarmUp",
        "StartMediaWarmUp",
        "media::CompressorsOf",
        "media::GainOfVolume",
        "media::PanoramaOfBalance",
        "media::ProbeStoredMovie",
        "media::ReadKeyframes",
        "media::SplitForCopy",
    };
    EXPECT_EQ(exported, expected);
}

}  // namespace
