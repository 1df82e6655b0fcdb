/*
 * Makes writes to a preferences database fail by adding triggers to its prefs table over a
 * separate connection. Triggers are stored in the database file, so they outlast this connection.
 */
#include "support/StoreFaults.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace wy::test {

void RefuseStoreWrites(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(
        sqlite3_exec(db,
                     "CREATE TRIGGER refuse BEFORE UPDATE ON prefs BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                     "CREATE TRIGGER refuse_new BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, "
                     "'refused'); END;",
                     nullptr, nullptr, &error),
        SQLITE_OK)
        << (error ? error : "");
    // Does nothing when no message was set.
    sqlite3_free(error);
    sqlite3_close(db);
}

}  // namespace wy::test
