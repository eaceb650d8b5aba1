/*
 * Opens a database through a percent-encoded URI and copies whole tables into rows of text, which
 * the column helpers look up and convert. The rows own their strings, so they outlive the
 * statement and the connection. Failures come back as a Result with SQLite's message.
 */
#include "scan/sqlite_file.h"

#include <sqlite3.h>

#include <charconv>

namespace stowly::scan {

namespace {

struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// A table name cannot be bound as a parameter, so it goes into the SQL text; this check keeps out
// the quote that would end the quoted name.
bool is_table_name(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

}  // namespace

void SqliteFile::Close::operator()(sqlite3* db) const { sqlite3_close(db); }

std::string column_text(const SqlRow& row, std::string_view column) {
    auto found = row.find(column);
    return found == row.end() ? std::string() : found->second;
}

std::optional<std::int64_t> column_whole(const SqlRow& row, std::string_view column) {
    auto found = row.find(column);
    if (found == row.end()) return std::nullopt;
    const std::string& text = found->second;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number in range: "12" gives 12, while "12a", "3.5" and "" give
    // nothing.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::string immutable_uri(std::string_view path) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        // A raw "?", "#" or "%" would change how SQLite reads the URI. "/a b" becomes
        // "file:/a%20b?immutable=1".
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                     c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += HEX[c >> 4];
            uri += HEX[c & 15];
        }
    }
    return uri + "?immutable=1";
}

Result<SqliteFile> SqliteFile::open(const std::string& path) {
    sqlite3* db = nullptr;
    int code = sqlite3_open_v2(immutable_uri(path).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    // SQLite can hand out a connection even when opening fails, so it gets its owner before the
    // code is checked.
    SqliteFile file(db);
    if (code != SQLITE_OK) return fail(path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code)));
    return file;
}

Result<std::vector<SqlRow>> SqliteFile::table(std::string_view name) const {
    if (!is_table_name(name)) return fail("not a table name: " + std::string(name));
    std::string sql = "SELECT * FROM \"" + std::string(name) + "\"";
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(m_db.get(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
        return fail(std::string(sqlite3_errmsg(m_db.get())));
    std::unique_ptr<sqlite3_stmt, Finalize> statement(raw);
    std::vector<SqlRow> rows;
    int columns = sqlite3_column_count(raw);
    int step;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
        SqlRow row;
        for (int i = 0; i < columns; ++i) {
            if (sqlite3_column_type(raw, i) == SQLITE_NULL) continue;
            const unsigned char* text = sqlite3_column_text(raw, i);
            // Asked after the text, because the conversion to text settles the byte count.
            int size = sqlite3_column_bytes(raw, i);
            row.emplace(sqlite3_column_name(raw, i),
                        text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)) : "");
        }
        rows.push_back(std::move(row));
    }
    // The loop also ends on an error; the rows read so far are then dropped.
    if (step != SQLITE_DONE) return fail(std::string(sqlite3_errmsg(m_db.get())));
    return rows;
}

}  // namespace stowly::scan
