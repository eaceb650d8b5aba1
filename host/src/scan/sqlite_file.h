#pragma once

// A launcher's SQLite database, read without ever disturbing the launcher that may have it
// open: opened read-only and immutable, so SQLite takes no lock, writes no journal or
// write-ahead index and reads only the main file (what the launcher last saved there).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

struct sqlite3;

namespace stowly::scan {

// A row by column name; NULL columns are absent, every other value is its text (integers in
// decimal).
using SqlRow = std::map<std::string, std::string, std::less<>>;

// The column's text, or "" when it is absent.
std::string column_text(const SqlRow& row, std::string_view column);
// The column as a whole number, or nothing when it is absent or not one.
std::optional<std::int64_t> column_whole(const SqlRow& row, std::string_view column);

// The URI that opens the file read-only and immutable, its path percent-encoded.
std::string immutable_uri(std::string_view path);

class SqliteFile {
public:
    // Error: the file cannot be opened as a database, with SQLite's reason.
    static Result<SqliteFile> open(const std::string& path);

    // Every row of a table with all its columns (so a column older versions lack is simply
    // absent), or the error when the table cannot be read.
    Result<std::vector<SqlRow>> table(std::string_view name) const;

private:
    struct Close {
        void operator()(sqlite3* db) const;
    };
    explicit SqliteFile(sqlite3* db) : m_db(db) {}
    std::unique_ptr<sqlite3, Close> m_db;
};

}  // namespace stowly::scan
