// The component's type library: static descriptions of its interfaces and classes.
#pragma once

#include "codec-component/trellon.h"
#include "com/type_info.h"

namespace trellon {

inline constexpr const char* kLibraryHelp = "Trellon Control";
inline constexpr const char* kLibraryVersion = "1.0";

extern const InterfaceDesc kTrellonObjDesc;
extern const InterfaceDesc kTrellonEventsDesc;
extern const InterfaceDesc kStringListDesc;
extern const CoclassDesc kTrellonClass;
extern const CoclassDesc kStringListClass;

}  // namespace trellon
