// The registry store: hives of keys with default and named values, kept in one SQLite database
// per user. Every write is one transaction; a failed write leaves the store as it was.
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

/// The store's path: $QV_REGISTRY when set; else, in a build tree, the build's own store;
/// else registry.db in QvSplitter under the user's data folder ($XDG_DATA_HOME or
/// ~/.local/share).
std::string DefaultStorePath();

/// One open store. Key paths are names joined by a backslash ("CLSID\{...}\InprocServer32");
/// names compare without regard to letter case; the value name "" is the key's default value.
class Store {
public:
    /// Opens the store at `path`, creating it (readable by its owner only) and its folder
    /// when missing. On failure `error` says why.
    static HRESULT Open(const std::string& path, std::unique_ptr<Store>& store,
                        std::string* error = nullptr);
    /// Opens the store at DefaultStorePath().
    static HRESULT OpenDefault(std::unique_ptr<Store>& store, std::string* error = nullptr);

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
    /// The value, or nothing when the key or the value is missing.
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
    HRESULT Write(const std::function<HRESULT()>& writes);
    std::optional<int64_t> FindKey(Hive hive, std::string_view path);
    HRESULT MakeKey(Hive hive, std::string_view path, int64_t& id);
    bool Exec(const char* sql);

    sqlite3* db_;
    int depth_ = 0;
};

}  // namespace registry
