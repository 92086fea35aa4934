// The registry store on SQLite: a table of keys (a tree under three hive roots) and a table of
// values; deleting a key cascades to everything beneath it.
#include "store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "statement.h"

namespace registry {
namespace {

constexpr const char* kSchema[] = {
    "PRAGMA foreign_keys = ON",
    "CREATE TABLE IF NOT EXISTS keys (id INTEGER PRIMARY KEY, "
    "parent INTEGER REFERENCES keys(id) ON DELETE CASCADE, "
    "name TEXT NOT NULL COLLATE NOCASE, UNIQUE (parent, name))",
    "CREATE TABLE IF NOT EXISTS vals (key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE, "
    "name TEXT NOT NULL COLLATE NOCASE, type INTEGER NOT NULL, data BLOB, PRIMARY KEY (key, name))",
    "INSERT OR IGNORE INTO keys (id, parent, name) VALUES (1, NULL, 'HKEY_CLASSES_ROOT'), "
    "(2, NULL, 'HKEY_LOCAL_MACHINE'), (3, NULL, 'HKEY_CURRENT_USER')",
};

constexpr int kBusyTimeout_ms = 10000;

// The names of a key path, or nothing when a name is empty.
std::optional<std::vector<std::string_view>> SplitPath(std::string_view path) {
    std::vector<std::string_view> names;
    if (path.empty()) return names;
    size_t start = 0;
    while (true) {
        size_t end = path.find('\\', start);
        std::string_view name =
            path.substr(start, end == std::string_view::npos ? end : end - start);
        if (name.empty()) return std::nullopt;
        names.push_back(name);
        if (end == std::string_view::npos) return names;
        start = end + 1;
    }
}

// Creates the folders of `path` that are missing, each readable by its owner only.
bool MakeParentFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// Creates the file with mode 0600 when missing, refuses a file of another user and narrows a
// wider mode on a file of ours.
bool PrepareFile(const std::string& path, std::string* error) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error) *error = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_uid != geteuid()) {
        // A store of another user's could name libraries for us to load.
        if (error) *error = path + ": the registry store belongs to another user";
        close(fd);
        return false;
    }
    if (st.st_mode & 077) fchmod(fd, 0600);
    close(fd);
    return true;
}

}  // namespace

Value Value::String(std::string text) {
    Value v;
    v.type = ValueType::String;
    v.text = std::move(text);
    return v;
}

Value Value::Number(uint32_t number) {
    Value v;
    v.type = ValueType::Number;
    v.number = number;
    return v;
}

Value Value::Binary(std::vector<uint8_t> bytes) {
    Value v;
    v.type = ValueType::Binary;
    v.bytes = std::move(bytes);
    return v;
}

std::string DefaultStorePath() {
    if (const char* env = std::getenv("QV_REGISTRY"); env && *env) return env;
#ifdef QV_BUILD_REGISTRY
    if (*QV_BUILD_REGISTRY) return QV_BUILD_REGISTRY;
#endif
    std::string data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        data = xdg;
    } else {
        const char* home = std::getenv("HOME");
        const passwd* user = (home && *home) ? nullptr : getpwuid(geteuid());
        if (user && user->pw_dir) home = user->pw_dir;
        // No shared fallback such as /tmp: someone else could plant a store there.
        if (!home || *home != '/') return {};
        data = std::string(home) + "/.local/share";
    }
    return data + "/QvSplitter/registry.db";
}

HRESULT Store::Open(const std::string& path, std::unique_ptr<Store>& store, std::string* error) {
    store.reset();
    if (path.empty() || !MakeParentFolders(path)) {
        if (error) *error = "cannot create the folder of the registry store " + path;
        return REGDB_E_READREGDB;
    }
    if (!PrepareFile(path, error)) return REGDB_E_READREGDB;
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    std::unique_ptr<Store> opened(new Store(db));
    if (rc != SQLITE_OK) {
        if (error) *error = path + ": " + sqlite3_errmsg(db);
        return REGDB_E_READREGDB;
    }
    sqlite3_busy_timeout(db, kBusyTimeout_ms);
    HRESULT hr = opened->Write([&] {
        for (const char* sql : kSchema)
            if (!opened->Exec(sql)) return REGDB_E_WRITEREGDB;
        return S_OK;
    });
    if (FAILED(hr)) {
        if (error) *error = path + ": " + sqlite3_errmsg(db);
        return hr;
    }
    store = std::move(opened);
    return S_OK;
}

HRESULT Store::OpenDefault(std::unique_ptr<Store>& store, std::string* error) {
    return Open(DefaultStorePath(), store, error);
}

Store::~Store() { sqlite3_close_v2(db_); }

bool Store::Exec(const char* sql) {
    Statement st(db_, sql);
    int rc = st.Step();
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

HRESULT Store::Write(const std::function<HRESULT()>& writes) {
    if (depth_ > 0) return writes();
    // Foreign keys are a property of the connection and cannot change inside a transaction.
    if (!Exec("PRAGMA foreign_keys = ON") || !Exec("BEGIN IMMEDIATE")) return REGDB_E_WRITEREGDB;
    ++depth_;
    HRESULT hr = E_FAIL;
    try {
        hr = writes();
    } catch (...) {
        hr = E_FAIL;
    }
    --depth_;
    if (SUCCEEDED(hr) && Exec("COMMIT")) return hr;
    Exec("ROLLBACK");
    return FAILED(hr) ? hr : REGDB_E_WRITEREGDB;
}

HRESULT Store::Transaction(const std::function<HRESULT()>& writes) { return Write(writes); }

std::optional<int64_t> Store::FindKey(Hive hive, std::string_view path) {
    auto names = SplitPath(path);
    if (!names) return std::nullopt;
    int64_t id = static_cast<int64_t>(hive);
    for (std::string_view name : *names) {
        Statement st(db_, "SELECT id FROM keys WHERE parent = ?1 AND name = ?2");
        st.Bind(1, id).Bind(2, name);
        if (st.Step() != SQLITE_ROW) return std::nullopt;
        id = st.Int(0);
    }
    return id;
}

HRESULT Store::MakeKey(Hive hive, std::string_view path, int64_t& id) {
    auto names = SplitPath(path);
    if (!names) return E_INVALIDARG;
    id = static_cast<int64_t>(hive);
    for (std::string_view name : *names) {
        Statement insert(db_, "INSERT OR IGNORE INTO keys (parent, name) VALUES (?1, ?2)");
        if (!insert.Bind(1, id).Bind(2, name).Run()) return REGDB_E_WRITEREGDB;
        Statement find(db_, "SELECT id FROM keys WHERE parent = ?1 AND name = ?2");
        if (find.Bind(1, id).Bind(2, name).Step() != SQLITE_ROW) return REGDB_E_WRITEREGDB;
        id = find.Int(0);
    }
    return S_OK;
}

HRESULT Store::CreateKey(Hive hive, std::string_view path) {
    return Write([&] {
        int64_t id = 0;
        return MakeKey(hive, path, id);
    });
}

bool Store::KeyExists(Hive hive, std::string_view path) { return FindKey(hive, path).has_value(); }

HRESULT Store::DeleteKey(Hive hive, std::string_view path) {
    if (!SplitPath(path) || path.empty()) return E_INVALIDARG;  // a hive itself stays
    return Write([&]() -> HRESULT {
        auto id = FindKey(hive, path);
        if (!id) return S_FALSE;
        Statement st(db_, "DELETE FROM keys WHERE id = ?1");
        return st.Bind(1, *id).Run() ? S_OK : REGDB_E_WRITEREGDB;
    });
}

HRESULT Store::SetValue(Hive hive, std::string_view path, std::string_view name,
                        const Value& value) {
    return Write([&] {
        int64_t id = 0;
        HRESULT hr = MakeKey(hive, path, id);
        if (FAILED(hr)) return hr;
        Statement st(db_,
                     "INSERT OR REPLACE INTO vals (key, name, type, data) VALUES (?1, ?2, ?3, ?4)");
        st.Bind(1, id).Bind(2, name).Bind(3, static_cast<int64_t>(value.type));
        if (value.type == ValueType::String)
            st.Bind(4, value.text);
        else if (value.type == ValueType::Number)
            st.Bind(4, static_cast<int64_t>(value.number));
        else
            st.BindBlob(4, value.bytes);
        return st.Run() ? S_OK : REGDB_E_WRITEREGDB;
    });
}

std::optional<Value> Store::QueryValue(Hive hive, std::string_view path, std::string_view name) {
    auto id = FindKey(hive, path);
    if (!id) return std::nullopt;
    Statement st(db_, "SELECT type, data FROM vals WHERE key = ?1 AND name = ?2");
    if (st.Bind(1, *id).Bind(2, name).Step() != SQLITE_ROW) return std::nullopt;
    switch (static_cast<ValueType>(st.Int(0))) {
        case ValueType::String:
            return Value::String(st.Text(1));
        case ValueType::Number:
            return Value::Number(static_cast<uint32_t>(st.Int(1)));
        case ValueType::Binary:
            return Value::Binary(st.Blob(1));
    }
    return std::nullopt;
}

std::optional<std::string> Store::QueryString(Hive hive, std::string_view path,
                                              std::string_view name) {
    auto value = QueryValue(hive, path, name);
    if (!value || value->type != ValueType::String) return std::nullopt;
    return value->text;
}

HRESULT Store::DeleteValue(Hive hive, std::string_view path, std::string_view name) {
    return Write([&]() -> HRESULT {
        auto id = FindKey(hive, path);
        if (!id) return S_FALSE;
        Statement st(db_, "DELETE FROM vals WHERE key = ?1 AND name = ?2");
        if (!st.Bind(1, *id).Bind(2, name).Run()) return REGDB_E_WRITEREGDB;
        return sqlite3_changes(db_) ? S_OK : S_FALSE;
    });
}

std::vector<std::string> Store::SubKeys(Hive hive, std::string_view path) {
    std::vector<std::string> names;
    auto id = FindKey(hive, path);
    if (!id) return names;
    Statement st(db_, "SELECT name FROM keys WHERE parent = ?1 ORDER BY name");
    st.Bind(1, *id);
    while (st.Step() == SQLITE_ROW) names.push_back(st.Text(0));
    return names;
}

std::vector<std::string> Store::ValueNames(Hive hive, std::string_view path) {
    std::vector<std::string> names;
    auto id = FindKey(hive, path);
    if (!id) return names;
    Statement st(db_, "SELECT name FROM vals WHERE key = ?1 ORDER BY name");
    st.Bind(1, *id);
    while (st.Step() == SQLITE_ROW) names.push_back(st.Text(0));
    return names;
}

}  // namespace registry
