// The registry store on SQLite: a table of keys (a tree under three hive roots) and a table of
// values; deleting a key cascades to everything beneath it.
#include "store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "registry/library_paths.h"
#include "statement.h"

namespace registry {
namespace {

// Checks who owns and may change a SQLite file, its folder and its companions, then serves key
// lookups and transactional changes from it. Open settles the scope and leaves each attempt to
// OpenFile, which hands over a Store once the schema is made or recognised, or a read-only empty
// one in memory. The operations turn a hive and path into a row id with FindKey or MakeKey and
// work on `keys` or `vals` by that id. Changes run through Write, where `depth_` lets calls made
// inside Transaction join the open transaction. The root ids 1 to 3 must equal the values of Hive,
// because lookups start from the enum.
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

// How long SQLite keeps retrying while another connection holds the lock, before a statement fails
// as busy.
constexpr int kBusyTimeout_ms = 10000;

// The names of a key path, or nothing when a name is empty.
std::optional<std::vector<std::string_view>> SplitPath(std::string_view path) {
    // The views point into `path`, so its text must outlive them. An empty path gives an empty
    // list, which means the hive itself and is not an error.
    std::vector<std::string_view> names;
    if (path.empty()) return names;
    size_t start = 0;
    while (true) {
        size_t end = path.find('\\', start);
        std::string_view name =
            path.substr(start, end == std::string_view::npos ? end : end - start);
        // Catches a leading, doubled or trailing backslash: in "CLSID\" the second name starts at
        // 6, the end of the text, and is empty.
        if (name.empty()) return std::nullopt;
        names.push_back(name);
        if (end == std::string_view::npos) return names;
        start = end + 1;
    }
}

// Creates the folders of `path` that are missing: a user's readable by its owner only, the
// system store's by everyone, whatever the umask.
bool MakeParentFolders(const std::string& path, Scope scope) {
    const mode_t mode = scope == Scope::System ? 0755 : 0700;
    // Cuts before each slash after the first character, so the file name itself is never made a
    // folder: "/a/b/r.db" gives "/a" and then "/a/b".
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), mode) == 0) {
            // mkdir narrows its mode by the umask, so a new folder gets the exact mode here. A
            // folder that was already there keeps its own.
            if (chmod(folder.c_str(), mode) != 0) return false;
        } else if (errno != EEXIST) {
            return false;
        }
    }
    return true;
}

// Who besides root may own the system store: whoever owns the running program, and so the
// installation it belongs to (running their program trusts them already).
uid_t InstallationOwner() {
    // When the program file cannot be examined the answer is root, which adds no further owner to
    // those accepted.
    struct stat st {};
    return stat("/proc/self/exe", &st) == 0 ? st.st_uid : 0;
}

// "/a/r.db" gives "/a", "/r.db" gives "/", and a bare "r.db" gives ".", the current folder.
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Callers may pass null when they do not want the reason.
void Say(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Why a file or folder cannot hold the store, or nothing when it can: the store names libraries
// for us to load, so no one else may own it, change it or put files beside it. The system store
// is root's.
std::string Distrust(const struct stat& st, Scope scope) {
    // Root passes before InstallationOwner is asked, so a store of root's does not depend on the
    // program file.
    if (scope == Scope::System && st.st_uid != 0 && st.st_uid != InstallationOwner())
        return "does not belong to root or to the owner of the programs";
    if (scope == Scope::User && st.st_uid != geteuid()) return "belongs to another user";
    // The mask is 022: mode 0664 leaves 020 and is refused, 0644 leaves 0 and passes.
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return "can be changed by other users";
    return {};
}

// Missing is kept apart from Refused because OpenFile answers the first with an empty store and
// the second with an error.
enum class Found { Yes, Missing, Refused };

// Uses stat, so a folder reached through a link is judged by the folder it leads to. Missing
// leaves `error` untouched.
Found CheckFolder(const std::string& folder, Scope scope, std::string* error) {
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0) {
        if (errno == ENOENT) return Found::Missing;
        Say(error, folder + ": " + std::strerror(errno));
        return Found::Refused;
    }
    std::string why = S_ISDIR(st.st_mode) ? Distrust(st, scope) : "is not a folder";
    if (why.empty()) return Found::Yes;
    Say(error, "the folder of the registry store " + folder + " " + why);
    return Found::Refused;
}

// Opens the file without following a link or waiting on a pipe, creating it when `create`
// (0600 for a user, 0644 for the system); refuses anything but a plain file of the right owner
// that only they can change; takes the read permissions of others away from a user's store and
// gives them to the system store, whatever the umask it was made under.
Found CheckFile(const std::string& path, bool create, Scope scope, std::string* error) {
    int flags = (create ? O_RDWR | O_CREAT : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = open(path.c_str(), flags, scope == Scope::System ? 0644 : 0600);
    if (fd < 0) {
        // With `create` set, open makes the missing file itself, so ENOENT then points to another
        // failure, such as a folder that has gone.
        if (!create && errno == ENOENT) return Found::Missing;
        Say(error, path + ": " + std::strerror(errno));
        return Found::Refused;
    }
    // Examined through the descriptor, so the answer describes the file that was opened even if
    // its name has since moved to another.
    struct stat st {};
    std::string why = fstat(fd, &st) != 0    ? std::strerror(errno)
                      : !S_ISREG(st.st_mode) ? "is not a regular file"
                                             : Distrust(st, scope);
    // 0644 has bits of 044 set and becomes 0644 & 0700 = 0600.
    if (why.empty() && scope == Scope::User && (st.st_mode & 044)) fchmod(fd, st.st_mode & 0700);
    // Left to opens for writing, since a reader of the system store need not own it. A file made
    // under umask 077 starts as 0600 and becomes 0644.
    if (why.empty() && scope == Scope::System && create && (st.st_mode & 0777) != 0644)
        fchmod(fd, 0644);
    close(fd);
    if (why.empty()) return Found::Yes;
    Say(error, path + ": the registry store " + why);
    return Found::Refused;
}

// The files SQLite keeps beside the store (a journal is rolled back into it) must be ours too.
bool CheckCompanions(const std::string& path, Scope scope, std::string* error) {
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::string companion = path + suffix;
        struct stat st {};
        // lstat looks at the link and not at its target, so a link in a companion's place is
        // refused as not a regular file.
        if (lstat(companion.c_str(), &st) != 0) continue;
        std::string why = S_ISREG(st.st_mode) ? Distrust(st, scope) : "is not a regular file";
        if (why.empty()) continue;
        Say(error, companion + " beside the registry store " + why);
        return false;
    }
    return true;
}

// The path with every link resolved, or nothing when it does not name a file.
std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? resolved : std::string();
}

// The path with the links of its folder resolved, as far as that folder exists.
std::string CanonicalStorePath(const std::string& path) {
    // Only the folder is resolved, because the store itself may not exist yet. A bare name
    // resolves against the current folder.
    std::string folder = RealPath(FolderOf(path));
    if (folder.empty()) return path;
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The root folder already ends in a slash, so it is dropped here to give "/r.db" and not
    // "//r.db".
    return (folder == "/" ? "" : folder) + "/" + name;
}

}  // namespace

// Each of the three factories fills the field of its kind and leaves the others at their defaults,
// so the defaulted comparison of two values of one kind depends on their content alone.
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

bool RunsFromBuildTree(const std::string& executable, const std::string& build_tree) {
    // Both paths are resolved first, so the prefix test compares real locations and not spellings.
    // A path that cannot be resolved comes back empty and gives false.
    std::string program = RealPath(executable), tree = RealPath(build_tree);
    struct stat st {};
    if (program.empty() || tree.empty() || stat(tree.c_str(), &st) != 0) return false;
    if (st.st_uid != geteuid()) return false;  // someone else's build: their store is theirs
    // The closing slash makes the prefix end at a whole folder name: "/w/out" would also match
    // "/w/out2/app", "/w/out/" does not.
    if (tree.back() != '/') tree += '/';
    return program.starts_with(tree);
}

std::string DefaultStorePath() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("QV_REGISTRY"); env && *env) return env;
#ifdef QV_BUILD_REGISTRY
    // The programs of a build find the components of that build; installed, they use the
    // user's store.
    if (RunsFromBuildTree("/proc/self/exe", QV_BUILD_TREE)) return QV_BUILD_REGISTRY;
#endif
    std::string data;
    // A relative XDG_DATA_HOME is passed over in favour of the home folder, as it would tie the
    // store to the current folder.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        data = xdg;
    } else {
        const char* home = std::getenv("HOME");
        // The password database is asked only when HOME is unset or empty. A relative HOME is not
        // replaced by it and ends in an empty path, which OpenFile reports as no place for the
        // store.
        const passwd* user = (home && *home) ? nullptr : getpwuid(geteuid());
        if (user && user->pw_dir) home = user->pw_dir;
        // No shared fallback such as /tmp: someone else could plant a store there.
        if (!home || *home != '/') return {};
        data = std::string(home) + "/.local/share";
    }
    return data + "/QvSplitter/registry.db";
}

std::string SystemStorePath() {
    if (const char* env = std::getenv("QV_SYSTEM_REGISTRY"); env && *env) return env;
#ifdef QV_BIN_TO_PREFIX
    std::string program = RealPath("/proc/self/exe");
    // An empty path means there is no system store, and ScopeOf then answers User for every path.
    if (program.empty()) return {};
    return InstallationStorePath(FolderOf(program), QV_BIN_TO_PREFIX);
#else
    return {};
#endif
}

Scope ScopeOf(const std::string& path) {
    std::string system = SystemStorePath();
    if (system.empty() || path.empty()) return Scope::User;
    // Both sides go through the same resolution, so a path through a linked folder or with ".." in
    // it still gets the system store's rules.
    return CanonicalStorePath(path) == CanonicalStorePath(system) ? Scope::System : Scope::User;
}

HRESULT Store::Open(const std::string& path, std::unique_ptr<Store>& store, std::string* error,
                    Access access) {
    // Settled once, so all attempts below check against the same rules.
    const Scope scope = ScopeOf(path);
    bool hot = false;
    HRESULT hr = OpenFile(path, store, error, access, scope, hot);
    // Only an open for reading sets `hot`, so a writer's result is returned here after one
    // attempt.
    if (!hot) return hr;
    // A writer died in the middle of a change; a writer's open rolls its journal back.
    std::unique_ptr<Store> writer;
    hr = OpenFile(path, writer, error, Access::ReadWrite, scope, hot);
    if (FAILED(hr)) return hr;
    // The writer is closed before the reader tries again. Its work was done once CreateSchema had
    // begun a transaction, which makes SQLite roll the journal back.
    writer.reset();
    hr = OpenFile(path, store, error, access, scope, hot);
    // The journal can be hot again if another writer died in between. That is reported as a read
    // error, not retried.
    return hot ? REGDB_E_READREGDB : hr;
}

HRESULT Store::OpenFile(const std::string& path, std::unique_ptr<Store>& store, std::string* error,
                        Access access, Scope scope, bool& hot) {
    // Cleared first, so a failed open never leaves the caller holding an earlier store.
    store.reset();
    hot = false;
    const bool write = access == Access::ReadWrite;
    if (path.empty()) {
        Say(error, "no place for the registry store: neither QV_REGISTRY nor a home folder is set");
        return REGDB_E_READREGDB;
    }
    if (write && !MakeParentFolders(path, scope)) {
        Say(error, "cannot create the folder of the registry store " + path);
        return REGDB_E_READREGDB;
    }
    // Folder, file and companions are checked before SQLite opens anything, because SQLite may act
    // on a journal it finds. The file is looked at only when its folder passed.
    Found found = CheckFolder(FolderOf(path), scope, error);
    if (found == Found::Yes) found = CheckFile(path, write, scope, error);
    if (found == Found::Refused || !CheckCompanions(path, scope, error)) return REGDB_E_READREGDB;
    if (found == Found::Missing) return OpenEmpty(store, error);

    sqlite3* db = nullptr;
    // SQLITE_OPEN_CREATE is left out: CheckFile has already made the file with the right mode, and
    // SQLite would choose its own.
    int flags = (write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOFOLLOW;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    // Takes ownership before `rc` is looked at, since SQLite can return a handle from a failed
    // open, which must still be closed and whose message is read below.
    std::unique_ptr<Store> opened(new Store(db));
    if (rc != SQLITE_OK) {
        Say(error, path + ": " + sqlite3_errmsg(db));
        return REGDB_E_READREGDB;
    }
    sqlite3_busy_timeout(db, kBusyTimeout_ms);
    if (write) {
        HRESULT hr = opened->CreateSchema();
        if (FAILED(hr)) Say(error, path + ": " + sqlite3_errmsg(db));
        if (SUCCEEDED(hr)) store = std::move(opened);
        return hr;
    }
    // The open itself reads little, so a damaged file or a leftover journal first shows at this
    // query. It counts all tables and those named `keys` or `vals`: 0 tables is an empty store, 3
    // with both names is accepted, 3 with one of them is refused.
    Statement tables(db,
                     "SELECT count(*), count(CASE WHEN name IN ('keys', 'vals') THEN 1 END) "
                     "FROM sqlite_master WHERE type = 'table'");
    if (tables.Step() != SQLITE_ROW) {
        // A read-only connection cannot roll back a journal. This extended code tells that case
        // from other failures and sends Open to its writer.
        hot = sqlite3_extended_errcode(db) == SQLITE_READONLY_ROLLBACK;
        Say(error, path + ": " + sqlite3_errmsg(db));
        return REGDB_E_READREGDB;
    }
    if (tables.Int(0) == 0) return OpenEmpty(store, error);  // created, never written
    if (tables.Int(1) != 2) {
        Say(error, path + ": not a registry store");
        return REGDB_E_READREGDB;
    }
    store = std::move(opened);
    return S_OK;
}

// A store with nothing in it, for lookups in a store that does not exist yet.
HRESULT Store::OpenEmpty(std::unique_ptr<Store>& store, std::string* error) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<Store> empty(new Store(db));
    // The order matters: query_only blocks changes, so it must follow the schema. Afterwards an
    // insert fails instead of vanishing with the memory.
    if (rc != SQLITE_OK || FAILED(empty->CreateSchema()) ||
        !empty->Exec("PRAGMA query_only = ON")) {
        Say(error, std::string("an empty registry store: ") + sqlite3_errmsg(db));
        return REGDB_E_READREGDB;
    }
    store = std::move(empty);
    return S_OK;
}

HRESULT Store::CreateSchema() {
    // Runs at each open for writing. The statements tolerate what already exists, and the
    // transaction keeps a half-made schema from being left behind.
    return Write([&] {
        for (const char* sql : kSchema)
            if (!Exec(sql)) return REGDB_E_WRITEREGDB;
        return S_OK;
    });
}

HRESULT Store::OpenDefault(std::unique_ptr<Store>& store, std::string* error, Access access) {
    return Open(DefaultStorePath(), store, error, access);
}

// close_v2 accepts a null handle, as after a failed open, and puts off the closing while
// statements remain.
Store::~Store() { sqlite3_close_v2(db_); }

bool Store::Exec(const char* sql) {
    Statement st(db_, sql);
    int rc = st.Step();
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

HRESULT Store::Write(const std::function<HRESULT()>& writes) {
    // A nested call joins the open transaction and undoes nothing when it fails: the outer
    // `writes` must return that failure for everything to be rolled back. The outermost call takes
    // the write lock at once with BEGIN IMMEDIATE, so what it reads cannot be changed by another
    // writer before it writes.
    if (depth_ > 0) return writes();
    // Foreign keys are a property of the connection and cannot change inside a transaction.
    if (!Exec("PRAGMA foreign_keys = ON") || !Exec("BEGIN IMMEDIATE")) return REGDB_E_WRITEREGDB;
    ++depth_;
    HRESULT hr = E_FAIL;
    // An exception must not pass through, or `depth_` would stay raised and the transaction open.
    // The caller sees E_FAIL instead.
    try {
        hr = writes();
    } catch (...) {
        hr = E_FAIL;
    }
    --depth_;
    // S_FALSE is a success and is committed too. A COMMIT that fails goes on to the rollback and
    // becomes REGDB_E_WRITEREGDB.
    if (SUCCEEDED(hr) && Exec("COMMIT")) return hr;
    Exec("ROLLBACK");
    return FAILED(hr) ? hr : REGDB_E_WRITEREGDB;
}

HRESULT Store::Transaction(const std::function<HRESULT()>& writes) { return Write(writes); }

HRESULT Store::FindKey(Hive hive, std::string_view path, int64_t& id) {
    auto names = SplitPath(path);
    // A malformed path cannot name a stored key, so a lookup treats it as missing, while MakeKey
    // rejects it.
    if (!names) return S_FALSE;
    // Walks down one name at a time, with `id` as the parent of the next query. It passes through
    // the ids of upper keys on the way, so it means the wanted key only with S_OK.
    id = static_cast<int64_t>(hive);
    for (std::string_view name : *names) {
        Statement st(db_, "SELECT id FROM keys WHERE parent = ?1 AND name = ?2");
        int rc = st.Bind(1, id).Bind(2, name).Step();
        if (rc == SQLITE_DONE) return S_FALSE;
        if (rc != SQLITE_ROW) return REGDB_E_READREGDB;
        id = st.Int(0);
    }
    return S_OK;
}

HRESULT Store::MakeKey(Hive hive, std::string_view path, int64_t& id) {
    auto names = SplitPath(path);
    // The callers run this inside Write, so a failure halfway down the path also takes back the
    // keys made above it.
    if (!names) return E_INVALIDARG;
    id = static_cast<int64_t>(hive);
    for (std::string_view name : *names) {
        // An existing key trips UNIQUE (parent, name) and is ignored, keeping its first spelling.
        // The id is then selected, because an ignored insert does not supply one.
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

bool Store::KeyExists(Hive hive, std::string_view path) {
    int64_t id = 0;
    // A store that cannot be read also gives false.
    return FindKey(hive, path, id) == S_OK;
}

HRESULT Store::DeleteKey(Hive hive, std::string_view path) {
    // An empty path would resolve to the hive's root row, and deleting that would cascade through
    // the whole hive.
    if (!SplitPath(path) || path.empty()) return E_INVALIDARG;  // a hive itself stays
    return Write([&]() -> HRESULT {
        int64_t id = 0;
        HRESULT found = FindKey(hive, path, id);
        if (found != S_OK) return found;
        // Removes one row. The foreign keys that Write switches on carry the deletion to the keys
        // and values beneath.
        Statement st(db_, "DELETE FROM keys WHERE id = ?1");
        return st.Bind(1, id).Run() ? S_OK : REGDB_E_WRITEREGDB;
    });
}

HRESULT Store::SetValue(Hive hive, std::string_view path, std::string_view name,
                        const Value& value) {
    return Write([&] {
        int64_t id = 0;
        // The key is made in the same transaction, so if the value cannot be written a newly made
        // key goes as well.
        HRESULT hr = MakeKey(hive, path, id);
        if (FAILED(hr)) return hr;
        // The primary key (key, name) ignores letter case, so setting "PATH" replaces "Path", its
        // type included.
        Statement st(db_,
                     "INSERT OR REPLACE INTO vals (key, name, type, data) VALUES (?1, ?2, ?3, ?4)");
        st.Bind(1, id).Bind(2, name).Bind(3, static_cast<int64_t>(value.type));
        // The kind decides how the data is bound. A number is widened without a sign: 0xFFFFFFFF
        // is stored as 4294967295 and ReadValue narrows it back.
        if (value.type == ValueType::String)
            st.Bind(4, value.text);
        else if (value.type == ValueType::Number)
            st.Bind(4, static_cast<int64_t>(value.number));
        else
            st.BindBlob(4, value.bytes);
        return st.Run() ? S_OK : REGDB_E_WRITEREGDB;
    });
}

HRESULT Store::ReadValue(Hive hive, std::string_view path, std::string_view name,
                         std::optional<Value>& value) {
    value.reset();
    int64_t id = 0;
    HRESULT found = FindKey(hive, path, id);
    if (found != S_OK) return found;
    Statement st(db_, "SELECT type, data FROM vals WHERE key = ?1 AND name = ?2");
    int rc = st.Bind(1, id).Bind(2, name).Step();
    if (rc == SQLITE_DONE) return S_FALSE;
    if (rc != SQLITE_ROW) return REGDB_E_READREGDB;
    // A stored type outside these three leaves the switch and is reported as S_FALSE, like a
    // missing value.
    switch (static_cast<ValueType>(st.Int(0))) {
        case ValueType::String:
            value = Value::String(st.Text(1));
            return S_OK;
        case ValueType::Number:
            value = Value::Number(static_cast<uint32_t>(st.Int(1)));
            return S_OK;
        case ValueType::Binary:
            value = Value::Binary(st.Blob(1));
            return S_OK;
    }
    return S_FALSE;
}

HRESULT Store::ReadString(Hive hive, std::string_view path, std::string_view name,
                          std::string& text) {
    text.clear();
    std::optional<Value> value;
    HRESULT hr = ReadValue(hive, path, name, value);
    if (hr != S_OK) return hr;
    // S_OK from ReadValue guarantees that `value` is filled, so it can be dereferenced here.
    if (value->type != ValueType::String) return S_FALSE;
    text = std::move(value->text);
    return S_OK;
}

std::optional<Value> Store::QueryValue(Hive hive, std::string_view path, std::string_view name) {
    std::optional<Value> value;
    // The result can be dropped because ReadValue clears `value` first. Callers that must tell a
    // damaged store from a missing value need ReadValue itself.
    ReadValue(hive, path, name, value);
    return value;
}

std::optional<std::string> Store::QueryString(Hive hive, std::string_view path,
                                              std::string_view name) {
    std::string text;
    if (ReadString(hive, path, name, text) != S_OK) return std::nullopt;
    return text;
}

HRESULT Store::DeleteValue(Hive hive, std::string_view path, std::string_view name) {
    return Write([&]() -> HRESULT {
        int64_t id = 0;
        HRESULT found = FindKey(hive, path, id);
        if (found != S_OK) return found;
        Statement st(db_, "DELETE FROM vals WHERE key = ?1 AND name = ?2");
        if (!st.Bind(1, id).Bind(2, name).Run()) return REGDB_E_WRITEREGDB;
        // Counts the rows of the DELETE just run, 0 or 1 since names are unique within a key. The
        // key stays even when its last value goes.
        return sqlite3_changes(db_) ? S_OK : S_FALSE;
    });
}

std::vector<std::string> Store::SubKeys(Hive hive, std::string_view path) {
    std::vector<std::string> names;
    int64_t id = 0;
    // A missing key, a malformed path and a failed lookup all give an empty list.
    if (FindKey(hive, path, id) != S_OK) return names;
    // The order follows the column's NOCASE collation, so "alpha" comes before "Beta".
    Statement st(db_, "SELECT name FROM keys WHERE parent = ?1 ORDER BY name");
    st.Bind(1, id);
    while (st.Step() == SQLITE_ROW) names.push_back(st.Text(0));
    return names;
}

std::vector<std::string> Store::ValueNames(Hive hive, std::string_view path) {
    std::vector<std::string> names;
    int64_t id = 0;
    if (FindKey(hive, path, id) != S_OK) return names;
    // The default value, when set, is listed as an empty name and sorts first.
    Statement st(db_, "SELECT name FROM vals WHERE key = ?1 ORDER BY name");
    st.Bind(1, id);
    while (st.Step() == SQLITE_ROW) names.push_back(st.Text(0));
    return names;
}

}  // namespace registry
