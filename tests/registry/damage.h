// Damage done to a registry store the way the world does it: a writer that dies in the middle of
// a transaction (leaving a hot journal) and a page of the file overwritten.
#pragma once

#include <sqlite3.h>

#include <fstream>
#include <string>
#include <vector>

#include "../support/child_process.h"

/// Runs `sql` on the store's file directly, as someone with their own copy of it would.
inline bool ExecSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    bool done = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return done;
}

/// A child begins `sql` in a transaction on the store and dies before committing, leaving the
/// journal beside the file as a crash would. Journal syncs are off, so the journal counts its own
/// pages; `flush` also writes the changed pages into the file first (a cache spill).
inline bool CrashMidWrite(const std::string& path, const std::string& sql, bool flush) {
    return RunInChild([&] {
               sqlite3* db = nullptr;
               if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
                   return 1;
               std::string script = "PRAGMA synchronous = OFF; BEGIN IMMEDIATE; " + sql;
               if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
                   return 2;
               if (flush && sqlite3_db_cacheflush(db) != SQLITE_OK) return 3;
               _exit(0);  // no commit, no rollback, no close
           }) == 0;
}

/// Overwrites the first bytes of every page that roots `table` or one of its indexes.
inline bool CorruptTable(const std::string& path, const std::string& table) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return false;
    std::vector<int64_t> pages;
    int64_t page_size = 0;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE tbl_name = ?1", -1, &st,
                       nullptr);
    sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) pages.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) page_size = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (pages.empty() || page_size == 0) return false;
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    const std::string garbage(16, '\xFF');
    for (int64_t page : pages) {
        if (page < 2) return false;  // the first page starts with the file header
        file.seekp((page - 1) * page_size);
        file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    return static_cast<bool>(file);
}

/// The bytes of a file.
inline std::string FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}
