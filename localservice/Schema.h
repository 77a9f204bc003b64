#pragma once

namespace localservice {

class Database;

// The world's tables, all of them, in one place. The data folder outlives the program, so
// the file says which form it has (PRAGMA user_version) and `migrate` brings any earlier
// form, an unversioned one included, up to the current one, step by step, each step in
// one transaction.
class Schema {
  public:
    static constexpr int kVersion = 2;

    static void migrate(Database& db);
};

}  // namespace localservice
