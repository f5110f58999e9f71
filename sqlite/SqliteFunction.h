// User-defined SQL functions, the authorizer and the change hooks. The using code derives from
// the interfaces and keeps the objects alive while they are registered; the wrapper passes
// SQLite's calls straight through to them.
#pragma once
#include <cstdint>

struct sqlite3_context;
struct Mem;
typedef struct Mem sqlite3_value;  // as SQLite declares it
class CSqliteDatabase;

// What a callback sees of one call: its arguments, and where its result goes.
class CScalarFunctionContext {
public:
  CScalarFunctionContext(sqlite3_context* ctx, int argc, sqlite3_value** argv)
      : m_ctx(ctx), m_isAggregate(false), m_count(0), m_argc(argc), m_argv(argv), m_state(nullptr) {}
  CScalarFunctionContext(sqlite3_context* ctx, int count, int argc, sqlite3_value** argv, void* state)
      : m_ctx(ctx), m_isAggregate(true), m_count(count), m_argc(argc), m_argv(argv), m_state(state) {}

  int GetArgCount() const { return m_argc; }
  // Outside the arguments: type 5 (NULL), IsNull true, the default, or null.
  int GetArgType(int index) const;
  bool IsNull(int index) const;
  int GetInt(int index, int nullValue = 0) const;
  int64_t GetInt64(int index, int64_t nullValue = 0) const;
  double GetDouble(int index, double nullValue = 0) const;
  const char* GetString(int index, const char* nullValue = nullptr) const;
  const unsigned char* GetBlob(int index, int& length) const;

  void SetResult(int value);
  void SetResult(int64_t value);
  void SetResult(double value);
  void SetResult(const char* text);  // copied
  void SetResult(const unsigned char* bytes, int length);  // copied
  void SetResultNull();
  void SetResultZeroBlob(int length);
  void SetResultArg(int index);  // the argument itself; NULL outside the arguments
  void SetResultError(const char* message);

  // Steps taken so far in this aggregate context (each GROUP BY group, each query starts at 1);
  // 0 outside aggregate callbacks.
  int GetAggregateCount() const { return m_count; }
  // Zeroed memory that lives from the first step of a group to its finalize; its size is set
  // by the first call. Null outside aggregate callbacks.
  void* GetAggregateStruct(int length) const;

private:
  sqlite3_value* arg(int index) const;

  sqlite3_context* m_ctx;
  bool m_isAggregate;
  int m_count;
  int m_argc;
  sqlite3_value** m_argv;
  void* m_state;
};

class CScalarFunction {
public:
  virtual ~CScalarFunction() {}
  virtual void Execute(CScalarFunctionContext& ctx) = 0;
};

class CAggregateFunction {
public:
  virtual ~CAggregateFunction() {}
  virtual void Aggregate(CScalarFunctionContext& ctx) = 0;
  virtual void Finalize(CScalarFunctionContext& ctx) = 0;
};

class CAuthorizer {
public:
  virtual ~CAuthorizer() {}
  // SQLite's answer: 0 allow, 1 deny (the statement fails), 2 ignore.
  virtual int Authorize(int actionCode, const char* arg1, const char* arg2, const char* database,
                        const char* trigger) = 0;
  static const char* AuthorizationCodeToString(int actionCode);
};

class CSqliteDatabaseHook {
public:
  CSqliteDatabaseHook() : m_database(nullptr) {}
  virtual ~CSqliteDatabaseHook() {}
  // True turns the commit into a rollback.
  virtual bool CommitCallback() { return false; }
  virtual void RollbackCallback() {}
  // changeType: 18 insert, 9 delete, 23 update.
  virtual void UpdateCallback(int changeType, const char* database, const char* table, int64_t rowId) {
    (void)changeType, (void)database, (void)table, (void)rowId;
  }
  virtual int WriteAheadLogCallback(const char* database, int pages) {
    (void)database, (void)pages;
    return 0;
  }
  void SetDatabase(CSqliteDatabase* db) { m_database = db; }
  CSqliteDatabase* GetDatabase() const { return m_database; }

private:
  CSqliteDatabase* m_database;
};
