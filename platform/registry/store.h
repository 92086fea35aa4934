// The registry store: hives of keys with default and named values, kept in one SQLite database
// per user and one for the whole installation. Every write is one transaction; a failed write
// leaves the store as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/types.h"

struct sqlite3;

namespace registry {

enum class Hive { ClassesRoot = 1, LocalMachine = 2, CurrentUser = 3 };

/// Value kinds, numbered as the platform's REG_SZ, REG_BINARY and REG_DWORD.
enum class ValueType : uint32_t { String = 1, Binary = 3, Number = 4 };

struct Value {
    ValueType type = ValueType::String;
    std::string text;            ///< String (UTF-8)
    uint32_t number = 0;         ///< Number
    std::vector<uint8_t> bytes;  ///< Binary

    static Value String(std::string text);
    static Value Number(uint32_t number);
    static Value Binary(std::vector<uint8_t> bytes);
    bool operator==(const Value&) const = default;
};

/// How a store is opened: for lookups only, or for lookups and writes.
enum class Access { Read, ReadWrite };

/// The store's path: $QV_REGISTRY when set; else, for a program run from the build tree, the
/// build's own store; else registry.db in QvSplitter under the user's data folder
/// ($XDG_DATA_HOME or ~/.local/share).
std::string DefaultStorePath();

/// Whether the program file `executable` lies inside `build_tree` and that tree belongs to the
/// user: only then does the build's store serve the program.
bool RunsFromBuildTree(const std::string& executable, const std::string& build_tree);

/// The system store's path: $QV_SYSTEM_REGISTRY when set; else the store of the installation the
/// running program belongs to (for <prefix>/bin/QvSplitter,
/// <prefix>/var/lib/qvsplitter/registry.db; for /usr/bin/QvSplitter,
/// /var/lib/qvsplitter/registry.db).
std::string SystemStorePath();

/// Whose rules a store follows. A user's store belongs to the user and only they can read it; the
/// system store belongs to root (or to the owner of the installation's programs), everyone can
/// read it and only its owner can change it.
enum class Scope { User, System };

/// System for the system store (whichever way its path is spelled), User for any other.
Scope ScopeOf(const std::string& path);

/// One open store. Key paths are names joined by a backslash ("CLSID\{...}\InprocServer32");
/// names compare without regard to letter case; the value name "" is the key's default value.
class Store {
public:
    /// Opens the store at `path`. For writing, the store and its folder are created when
    /// missing (a user's readable by its owner only, the system store by everyone); for reading,
    /// a missing store is an empty one. A store whose folder or file belongs to someone else
    /// (to anyone but root or the programs' owner, for the system store) or can be changed by
    /// others is refused:
    /// whoever can put a file beside it can have SQLite roll their journal into it. On failure
    /// `error` says why.
    static HRESULT Open(const std::string& path, std::unique_ptr<Store>& store,
                        std::string* error = nullptr, Access access = Access::ReadWrite);
    /// Opens the store at DefaultStorePath().
    static HRESULT OpenDefault(std::unique_ptr<Store>& store, std::string* error = nullptr,
                               Access access = Access::ReadWrite);

    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    ~Store();

    /// Creates the key and every missing key above it.
    HRESULT CreateKey(Hive hive, std::string_view path);
    bool KeyExists(Hive hive, std::string_view path);
    /// Deletes the key with all keys and values beneath it; S_FALSE when it did not exist.
    HRESULT DeleteKey(Hive hive, std::string_view path);
    /// Sets a value, creating the key when missing.
    HRESULT SetValue(Hive hive, std::string_view path, std::string_view name, const Value& value);
    /// S_OK with the value; S_FALSE when the key or the value is missing; REGDB_E_READREGDB
    /// when the store cannot be read (a damaged file, say).
    HRESULT ReadValue(Hive hive, std::string_view path, std::string_view name,
                      std::optional<Value>& value);
    /// As ReadValue, for a string value; S_FALSE also for a value of another kind.
    HRESULT ReadString(Hive hive, std::string_view path, std::string_view name, std::string& text);
    /// The value, or nothing when the key or the value is missing or cannot be read.
    std::optional<Value> QueryValue(Hive hive, std::string_view path, std::string_view name);
    /// The text of a string value, or nothing.
    std::optional<std::string> QueryString(Hive hive, std::string_view path,
                                           std::string_view name = {});
    HRESULT DeleteValue(Hive hive, std::string_view path, std::string_view name);
    /// Names of the keys directly beneath, and of the values of the key (sorted).
    std::vector<std::string> SubKeys(Hive hive, std::string_view path);
    std::vector<std::string> ValueNames(Hive hive, std::string_view path);

    /// Runs `writes` as one transaction: when it fails (or throws) nothing of it stays.
    HRESULT Transaction(const std::function<HRESULT()>& writes);

private:
    explicit Store(sqlite3* db) : db_(db) {}
    /// Open for one attempt; `hot` tells that a reader met the journal of a crashed writer.
    static HRESULT OpenFile(const std::string& path, std::unique_ptr<Store>& store,
                            std::string* error, Access access, Scope scope, bool& hot);
    static HRESULT OpenEmpty(std::unique_ptr<Store>& store, std::string* error);
    HRESULT CreateSchema();
    HRESULT Write(const std::function<HRESULT()>& writes);
    /// S_OK with the key's id, S_FALSE when a key of the path is missing, REGDB_E_READREGDB.
    HRESULT FindKey(Hive hive, std::string_view path, int64_t& id);
    HRESULT MakeKey(Hive hive, std::string_view path, int64_t& id);
    bool Exec(const char* sql);

    sqlite3* db_;
    int depth_ = 0;
};

}  // namespace registry
