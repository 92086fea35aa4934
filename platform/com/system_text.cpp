// System texts for result codes: Win32-numbered system errors are mapped to errno values and
// worded by strerror; the general object-model failures have texts of their own.
#include "system_text.h"

#include <cerrno>
#include <cstring>

namespace {

// Turns a result code into readable text by two table lookups. SystemErrorText first seeks the
// whole code among the general texts; failing that, a code of facility 7 has its low 16 bits
// mapped to an errno value, which ErrnoText words through the C library. A code that neither table
// knows gives an empty string, which callers must expect.
struct ErrnoMapping {
    uint32_t win32;
    int errno_value;
};

// System error numbers as result codes carry them, and the errno of the same meaning.
constexpr ErrnoMapping kErrnoMap[] = {
    {2, ENOENT},      {3, ENOENT},       {4, EMFILE},      {5, EACCES},   {6, EBADF},
    {8, ENOMEM},      {14, ENOMEM},      {15, ENODEV},     {19, EROFS},   {21, EAGAIN},
    {29, EIO},        {30, EIO},         {32, EBUSY},      {33, EBUSY},   {39, ENOSPC},
    {50, ENOTSUP},    {80, EEXIST},      {87, EINVAL},     {109, EPIPE},  {112, ENOSPC},
    {120, ENOSYS},    {123, EINVAL},     {145, ENOTEMPTY}, {183, EEXIST}, {206, ENAMETOOLONG},
    {995, ECANCELED}, {1460, ETIMEDOUT},
};

struct CodeText {
    HRESULT code;
    const char* text;
};

// Holds no facility 7 codes: E_INVALIDARG and E_OUTOFMEMORY, for example, get their words through
// kErrnoMap.
constexpr CodeText kGeneralTexts[] = {
    {E_NOTIMPL, "Not implemented"},
    {E_NOINTERFACE, "No such interface supported"},
    {E_POINTER, "Invalid pointer"},
    {E_ABORT, "Operation aborted"},
    {E_FAIL, "Unspecified error"},
    {E_UNEXPECTED, "Unexpected failure"},
    {CLASS_E_NOAGGREGATION, "Class does not support aggregation"},
    {CLASS_E_CLASSNOTAVAILABLE, "The class factory cannot supply the requested class"},
    {REGDB_E_CLASSNOTREG, "Class not registered"},
    {CO_E_CLASSSTRING, "Invalid class string"},
    {CO_E_DLLNOTFOUND, "The library of the class could not be loaded"},
    {CO_E_ERRORINDLL, "The library of the class has no class object entry point"},
    {DISP_E_MEMBERNOTFOUND, "Member not found"},
    {DISP_E_TYPEMISMATCH, "Type mismatch"},
    {DISP_E_UNKNOWNNAME, "Unknown name"},
    {DISP_E_BADPARAMCOUNT, "Invalid number of parameters"},
    {DISP_E_OVERFLOW, "Out of present range"},
};

// Relies on the GNU strerror_r, which returns a char* that may point to a static string and not
// into `buffer`. So the returned pointer is what gets copied into the std::string.
std::string ErrnoText(int value) {
    char buffer[256];
    return strerror_r(value, buffer, sizeof buffer);
}

}  // namespace

std::string SystemErrorText(HRESULT hr) {
    for (const CodeText& entry : kGeneralTexts)
        if (entry.code == hr) return entry.text;
    // Unsigned, so that masking and comparing with 0x80070000 involve no sign. For 0x80070020 the
    // upper half matches and the low half is 32, which maps to EBUSY.
    auto code = static_cast<uint32_t>(hr);
    if ((code & 0xFFFF0000u) == 0x80070000u) {
        for (const ErrnoMapping& m : kErrnoMap)
            if (m.win32 == (code & 0xFFFFu)) return ErrnoText(m.errno_value);
    }
    return {};
}
