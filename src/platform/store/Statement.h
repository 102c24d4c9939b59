// Statement: one prepared SQLite statement, for the tables that outside services keep in
// octaroll.db beside the settings (reminders, consent answers).
//
// Prepared on construction (ok() says whether it worked), finalized on destruction. Values are
// always bound, never spliced into the text. Step() gives each row; Run() runs a statement that
// returns none. Errors are read with error(). Main thread only, like the connection.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace store {

class Statement {
  public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    // Parameters count from 1.
    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, int64_t value);
    // True while there is a row to read.
    bool Step();
    // Runs to the end; true when it finished without an error.
    bool Run();
    int64_t Int(int column) const;
    std::string Text(int column) const;
    std::string error() const;

    // Runs sql (no parameters, no rows); false with the reason in `error`.
    static bool Exec(sqlite3* db, const char* sql, std::string& error);
    // The rowid of the connection's last insert.
    static int64_t LastInsertId(sqlite3* db);

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = 0;
};

}  // namespace store
