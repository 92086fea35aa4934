// GUIDs: the 16-byte identifiers of classes and interfaces, and their brace text form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Represents GUIDs as plain values and turns their text into them, both at run time and during
// compilation. ParseGuid checks the layout, then HexField reads each group through HexDigit and
// reports bad digits in one shared flag. MakeGuid runs the same parser on literals, which is how
// the interface identifiers get their values.
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}

namespace com_detail {
constexpr int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// Reads `digits` hex digits from `pos`; "1F" gives 1 * 16 + 15 = 31. A bad or absent digit counts
// as zero and clears `ok`. Nothing here sets `ok` back to true, so the caller starts it true and
// tests it once after several fields.
constexpr uint64_t HexField(std::string_view s, size_t pos, size_t digits, bool& ok) {
    uint64_t value = 0;
    for (size_t i = 0; i < digits; ++i) {
        int d = pos + i < s.size() ? HexDigit(s[pos + i]) : -1;
        if (d < 0) ok = false;
        value = value * 16 + static_cast<uint64_t>(d < 0 ? 0 : d);
    }
    return value;
}
}  // namespace com_detail

/// Parses "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", with or without braces.
constexpr std::optional<GUID> ParseGuid(std::string_view text) {
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
    // The length test comes first, so the dash lookups stay within the text.
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' ||
        text[23] != '-')
        return std::nullopt;
    bool ok = true;
    GUID g{};
    g.Data1 = static_cast<uint32_t>(com_detail::HexField(text, 0, 8, ok));
    g.Data2 = static_cast<uint16_t>(com_detail::HexField(text, 9, 4, ok));
    g.Data3 = static_cast<uint16_t>(com_detail::HexField(text, 14, 4, ok));
    g.Data4[0] = static_cast<uint8_t>(com_detail::HexField(text, 19, 2, ok));
    g.Data4[1] = static_cast<uint8_t>(com_detail::HexField(text, 21, 2, ok));
    // The last group starts at 24 with two digits per byte, so i = 5 reads positions 34 and 35,
    // the end of the text.
    for (size_t i = 0; i < 6; ++i)
        g.Data4[2 + i] = static_cast<uint8_t>(com_detail::HexField(text, 24 + 2 * i, 2, ok));
    if (!ok) return std::nullopt;
    return g;
}

/// A GUID from a literal known to be well formed; a malformed literal fails to compile.
consteval GUID MakeGuid(std::string_view text) {
    auto g = ParseGuid(text);
    // Reaching this throw during constant evaluation is what stops the build.
    if (!g) throw "malformed GUID literal";
    return *g;
}

/// Brace text in upper case: "{73646976-0000-0010-8000-00AA00389B71}".
std::string GuidToString(const GUID& g);

inline constexpr IID IID_IUnknown = MakeGuid("00000000-0000-0000-C000-000000000046");
inline constexpr GUID GUID_NULL = {};
