// Registering user functions, the authorizer and the hooks. Each registration is remembered so
// that a connection reopened by a rekey gets it again.
#include <sqlite3.h>
#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteInternal.h"

bool CSqliteDatabase::registerFunction(const char* name, int argCount, CScalarFunction* scalar,
                                       CAggregateFunction* aggregate) {
  if (!CheckDatabase()) return false;
  sqlite3* handle = m_connection->GetHandle();
  // A null name becomes an error here, before the string comparison below could meet it.
  // Installing comes first, so that configure() never repeats a function SQLite rejected.
  int rc = name ? sqliteinternal::RegisterFunction(handle, name, argCount, scalar, aggregate) : SQLITE_MISUSE;
  if (rc != SQLITE_OK) {
    error(rc, sqlite3_errmsg(handle));
    return false;
  }
  // One entry per name and argument count: f with 1 and f with 2 arguments are two entries, while
  // f with 1 again only swaps the pointers.
  for (FunctionRegistration& f : m_functions) {
    if (f.name == name && f.argCount == argCount) {
      f.scalar = scalar;
      f.aggregate = aggregate;
      return true;
    }
  }
  m_functions.push_back(FunctionRegistration{name, argCount, scalar, aggregate});
  return true;
}

bool CSqliteDatabase::CreateFunction(const char* name, int argCount, CScalarFunction& function) {
  return registerFunction(name, argCount, &function, nullptr);
}

bool CSqliteDatabase::CreateFunction(const char* name, int argCount, CAggregateFunction& function) {
  return registerFunction(name, argCount, nullptr, &function);
}

bool CSqliteDatabase::SetAuthorizer(CAuthorizer& authorizer) {
  if (!CheckDatabase()) return false;
  sqlite3* handle = m_connection->GetHandle();
  int rc = sqliteinternal::InstallAuthorizer(handle, &authorizer);
  if (rc != SQLITE_OK) {
    error(rc, sqlite3_errmsg(handle));
    return false;
  }
  // Kept only once SQLite has accepted it; after a failure configure() goes on using the previous
  // one.
  m_authorizer = &authorizer;
  return true;
}

void CSqliteDatabase::setHook(int kind, CSqliteDatabaseHook* hook) {
  // kind indexes m_hooks unchecked, so callers must pass one of the hook constants. The assertion
  // ties the array length in the header to their number.
  static_assert(sizeof m_hooks / sizeof m_hooks[0] == sqliteinternal::kHookKinds, "one slot per hook kind");
  if (!CheckDatabase()) return;
  sqliteinternal::InstallHook(m_connection->GetHandle(), kind, hook);
  // A null hook empties the slot, and configure() then skips it.
  m_hooks[kind] = hook;
}

void CSqliteDatabase::SetCommitHook(CSqliteDatabaseHook* hook) { setHook(sqliteinternal::kCommitHook, hook); }
void CSqliteDatabase::SetRollbackHook(CSqliteDatabaseHook* hook) { setHook(sqliteinternal::kRollbackHook, hook); }
void CSqliteDatabase::SetUpdateHook(CSqliteDatabaseHook* hook) { setHook(sqliteinternal::kUpdateHook, hook); }

void CSqliteDatabase::SetWriteAheadLogHook(CSqliteDatabaseHook* hook) {
  // Set before installing, so that the hook has its database by the time it can first be called.
  if (hook) hook->SetDatabase(this);
  setHook(sqliteinternal::kWriteAheadLogHook, hook);
}
