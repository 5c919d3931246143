#include "board/store.h"

#include <stdexcept>

bool StoreIsShared(const std::string& database) {
  return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Store> OpenStore(const std::string& database) {
  if (database.rfind("sqlite:", 0) == 0) return OpenSqliteStore(database.substr(7));
  if (StoreIsShared(database)) return OpenPostgresStore(database);
  throw std::runtime_error("a database is sqlite:FILE or postgresql://...: " + database);
}
