// A prepared SQLite statement with its parameters bound by position; finalised when it goes.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace registry {

class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        prepared_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
        if (prepared_ != SQLITE_OK) stmt_ = nullptr;
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt_); }

    bool Ok() const { return stmt_ != nullptr; }
    Statement& Bind(int index, int64_t v) {
        if (stmt_) sqlite3_bind_int64(stmt_, index, v);
        return *this;
    }
    Statement& Bind(int index, std::string_view v) {
        // An empty view may have no data pointer; it still means the empty text, not NULL.
        if (stmt_)
            sqlite3_bind_text(stmt_, index, v.empty() ? "" : v.data(), static_cast<int>(v.size()),
                              SQLITE_TRANSIENT);
        return *this;
    }
    Statement& BindBlob(int index, const std::vector<uint8_t>& v) {
        if (stmt_)
            sqlite3_bind_blob(stmt_, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    /// SQLITE_ROW, SQLITE_DONE or an error code (that of the preparation when it failed).
    int Step() { return stmt_ ? sqlite3_step(stmt_) : prepared_; }
    bool Run() { return Step() == SQLITE_DONE; }

    int64_t Int(int column) { return sqlite3_column_int64(stmt_, column); }
    std::string Text(int column) {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return p ? std::string(p, sqlite3_column_bytes(stmt_, column)) : std::string();
    }
    std::vector<uint8_t> Blob(int column) {
        auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, column));
        return p ? std::vector<uint8_t>(p, p + sqlite3_column_bytes(stmt_, column))
                 : std::vector<uint8_t>();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int prepared_ = SQLITE_ERROR;
};

}  // namespace registry
