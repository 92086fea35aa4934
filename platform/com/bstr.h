// Automation strings: length-prefixed UTF-16 that keeps null apart from empty.
// Layout: a uint32_t byte length, then the characters, then a 0; a BSTR points at the first
// character. The callee allocates, the receiver frees.
//
// Allocator: every string is one block from the process's C allocator (`malloc`), starting 4
// bytes before the first character, in every module alike (this library is linked into each,
// and all of them share the C library's heap). So any module frees any module's string with
// SysFreeString, and a client with none of these headers frees a non-null string `s` with
// `free((char*)s - 4)`. A null string is nothing to free.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "types.h"

/// The most characters a BSTR holds: their byte count fits the 32-bit prefix.
inline constexpr UINT kMaxBstrLength = 0x7FFFFFFE;

BSTR SysAllocString(const OLECHAR* text);
/// A new string of `length` characters copied from `text` (zeros when null); null when the
/// length exceeds kMaxBstrLength or memory runs out.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

/// A new BSTR holding UTF-8 text converted to UTF-16.
BSTR SysAllocStringUtf8(std::string_view utf8);
/// UTF-8 text of a BSTR; null gives the empty string.
std::string Utf8FromBstr(BSTR text);

/// Owns one BSTR and frees it when it goes.
class Bstr {
public:
    Bstr() noexcept = default;
    explicit Bstr(std::string_view utf8) : s_(SysAllocStringUtf8(utf8)) {}
    static Bstr Adopt(BSTR s) noexcept {
        Bstr b;
        b.s_ = s;
        return b;
    }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    Bstr(Bstr&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}
    Bstr& operator=(Bstr&& o) noexcept {
        std::swap(s_, o.s_);
        return *this;
    }
    ~Bstr() noexcept { SysFreeString(s_); }

    BSTR Get() const noexcept { return s_; }
    BSTR* Put() noexcept {
        SysFreeString(std::exchange(s_, nullptr));
        return &s_;
    }
    BSTR Detach() noexcept { return std::exchange(s_, nullptr); }
    bool IsNull() const noexcept { return s_ == nullptr; }
    std::string Utf8() const { return Utf8FromBstr(s_); }

private:
    BSTR s_ = nullptr;
};
