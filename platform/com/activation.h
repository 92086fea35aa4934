// Class activation through the registry store: a class's library is found under
// HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32, loaded once, and asked for its class factory.
#pragma once

#include <string>
#include <string_view>

#include "class_factory.h"

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;

/// Whether the file at `path` may be loaded as a library: S_OK for a regular file that belongs
/// to the user or to root and that no one else can change; CO_E_DLLNOTFOUND when it is missing
/// or not a regular file (a pipe would block the loader for ever); E_ACCESSDENIED when someone
/// else could change it. `why` says which.
HRESULT CheckLibraryFile(const std::string& path, std::string* why = nullptr);

/// The CLSID registered for a ProgID ("Trellon.TrellonObj", "Trellon.StringList.1", ...);
/// CO_E_CLASSSTRING when the ProgID is not registered.
HRESULT CLSIDFromProgID(const OLECHAR* progid, CLSID* clsid);
HRESULT CLSIDFromProgID(std::string_view progid_utf8, CLSID* clsid);

/// The class factory (or another interface of the class object) of a registered class.
/// REGDB_E_CLASSNOTREG when the class is not registered, REGDB_E_READREGDB when the store
/// cannot be read, CO_E_DLLNOTFOUND when its library cannot be loaded, E_ACCESSDENIED when the
/// library could be changed by someone else (see CheckLibraryFile), CO_E_ERRORINDLL when it has
/// no DllGetClassObject.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* reserved, REFIID riid, void** ppv);

/// A new object of a registered class; `outer` aggregates it.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv);

/// A new object of the class registered under a ProgID.
HRESULT CreateInstanceByProgID(std::string_view progid_utf8, REFIID riid, void** ppv);
