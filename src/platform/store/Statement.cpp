// Statement: prepare, bind, step and read, with SQLite's own words for what went wrong.
#include "platform/store/Statement.h"

#include <sqlite3.h>

namespace store {

Statement::Statement(sqlite3* db, const char* sql) : db_(db) {
    // A null connection leaves stmt_ null, just as SQL that fails to prepare does; Bind, Step, Int
    // and Text test for that.
    rc_ = db ? sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) : SQLITE_MISUSE;
    if (rc_ != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement& Statement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT has SQLite copy the bytes during the call, so the caller's text may go away
    // before Step().
    if (stmt_)
        sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}

Statement& Statement::Bind(int index, int64_t value) {
    if (stmt_) sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

bool Statement::Step() {
    if (!stmt_) return false;
    rc_ = sqlite3_step(stmt_);
    return rc_ == SQLITE_ROW;
}

bool Statement::Run() {
    // Step() is false both at the end and on an error; rc_ tells the two apart afterwards.
    while (Step()) {
    }
    return stmt_ && rc_ == SQLITE_DONE;
}

int64_t Statement::Int(int column) const {
    return stmt_ ? sqlite3_column_int64(stmt_, column) : 0;
}

std::string Statement::Text(int column) const {
    if (!stmt_) return {};
    // Fetch the text before its length: sqlite3_column_text may convert the value to UTF-8, which
    // changes the byte count. A NULL column gives a null pointer and 0 bytes, hence an empty
    // string.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return std::string(bytes ? bytes : "",
                       static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::string Statement::error() const {
    if (!db_) return "no database";
    // The message belongs to the connection, not this statement, so read it before another call on
    // the same connection replaces it.
    return sqlite3_errmsg(db_);
}

bool Statement::Exec(sqlite3* db, const char* sql, std::string& error) {
    if (!db) {
        error = "no database";
        return false;
    }
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) error = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

int64_t Statement::LastInsertId(sqlite3* db) {
    return db ? sqlite3_last_insert_rowid(db) : 0;
}

}  // namespace store
