// User functions, aggregates, the authorizer and the change hooks.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <vector>
#include "SqliteTestSupport.h"

using namespace sqlitetest;

namespace {

// Runs SQL that calls back into C++ objects, then checks both what those objects saw and what the
// query returned. The tests put a scalar function, an aggregate, an authorizer or change hooks on
// the connection db and run statements against table g. They compare the string built by text()
// with the lists the callbacks filled meanwhile. Those lists keep growing from one statement to
// the next, so a test clears them before it expects a fresh sequence. The callback objects are
// locals used in place, so they must outlive every statement that can reach them.
class SqliteFunctionTest : public OpenDatabaseTest {
protected:
  // The insertion order fixes the rowids the hook test expects: the 'a' rows get 1, 2 and 4, the
  // 'b' row gets 3. The values sum to 6 for 'a' and 10 for 'b'.
  const char* schema() const override {
    return "create table g(k text, v integer);"
           "insert into g values('a', 1); insert into g values('a', 2);"
           "insert into g values('b', 10); insert into g values('a', 3);";
  }
  // Flattens a result into one string, with ";" after each column and NULL for SQL nulls, so two
  // rows of two columns read "a;603;b;1001;". A query that fails at its start gives "error:" plus
  // the code name and message, which lastError() joins without a space.
  std::string text(const char* sql) {
    CSqliteRecordSet rs = db->ExecuteQuery(sql);
    if (!rs.IsOk()) return "error:" + lastError();
    std::string out;
    while (rs.NextRow())
      for (int i = 0; i < rs.GetColumnCount(); ++i) out += std::string(rs.GetString(i, "NULL")) + ";";
    return out;
  }
};

// result(kind, value): sets the result the way its first argument names.
struct ResultSetter : CScalarFunction {
  void Execute(CScalarFunctionContext& ctx) override {
    std::string kind = ctx.GetString(0, "");
    // Static storage keeps the bytes valid after Execute returns, whatever SetResult does with the
    // pointer.
    static const unsigned char bytes[] = {0x01, 0xFF};
    if (kind == "int") ctx.SetResult(ctx.GetInt(1) + 1);
    else if (kind == "int64") ctx.SetResult(ctx.GetInt64(1) * 2);
    else if (kind == "double") ctx.SetResult(ctx.GetDouble(1) / 4);
    else if (kind == "text") ctx.SetResult((std::string(ctx.GetString(1, "?")) + "!").c_str());
    else if (kind == "blob") ctx.SetResult(bytes, 2);
    else if (kind == "null") ctx.SetResultNull();
    else if (kind == "zeroblob") ctx.SetResultZeroBlob(3);
    else if (kind == "arg") ctx.SetResultArg(1);
    else if (kind == "outside") ctx.SetResultArg(7);
    else if (kind == "type") ctx.SetResult(ctx.GetArgType(1) * 10 + ctx.GetArgType(9));
    else if (kind == "default") ctx.SetResult(ctx.GetInt(9, 5) + ctx.GetInt(1, 100) + (ctx.IsNull(9) ? 1000 : 0));
    else if (kind == "bloblen") {
      int length = -1;
      ctx.GetBlob(1, length);
      ctx.SetResult(length);
    } else ctx.SetResultError(("bad kind " + kind).c_str());
  }
};

// The function is registered for exactly two arguments, so index 0 is the kind, index 1 the value,
// and 7 or 9 lie outside. For 'type' with 'x' the sum is SQLITE_TEXT 3 * 10 + SQLITE_NULL 5 = 35.
// For 'default' with null it is 5 + 100 + 1000 = 1105, because a null argument and an absent one
// both yield the default.
TEST_F(SqliteFunctionTest, ScalarFunctionReadsArgumentsAndSetsResults) {
  ResultSetter setter;
  ASSERT_TRUE(db->CreateFunction("result", 2, setter));
  struct Case {
    const char* call;
    const char* expected;  // quote() of the result
  } cases[] = {
      {"result('int', 41)", "42"},
      {"result('int64', 4294967296)", "8589934592"},
      {"result('double', 1)", "0.25"},
      {"result('text', 'hi')", "'hi!'"},
      {"result('blob', 0)", "X'01FF'"},
      {"result('null', 0)", "NULL"},
      {"result('zeroblob', 0)", "X'000000'"},
      {"result('arg', x'AA')", "X'AA'"},
      {"result('outside', 1)", "NULL"},
      {"result('type', 'x')", "35"},
      {"result('default', null)", "1105"},
      {"result('bloblen', x'0102')", "2"},
  };
  for (const Case& c : cases) {
    // quote() renders the value as an SQL literal, so the text 'NULL' and a real null, or a blob
    // and a text, can't be mistaken for each other.
    std::string sql = std::string("select quote(") + c.call + ")";
    EXPECT_EQ(text(sql.c_str()), std::string(c.expected) + ";") << c.call;
  }
  // The first error is raised by the function itself through SetResultError, the second by SQLite
  // before Execute is ever entered.
  EXPECT_EQ(text("select result('nonsense', 0)"), "error:SQLITE_ERRORbad kind nonsense");
  EXPECT_EQ(text("select result('int')"), "error:SQLITE_ERRORwrong number of arguments to function result()");
}

// Records the step counts it sees and sums per group in its aggregate memory.
struct CountingSum : CAggregateFunction {
  std::vector<int> steps;
  std::vector<int> finals;
  void Aggregate(CScalarFunctionContext& ctx) override {
    // The count already includes the current row, so the first step of a group records 1.
    steps.push_back(ctx.GetAggregateCount());
    *static_cast<int64_t*>(ctx.GetAggregateStruct(sizeof(int64_t))) += ctx.GetInt64(0);
  }
  // Packs sum and row count into one number: 1 + 2 + 3 over three rows gives 6 * 100 + 3 = 603.
  // The size passed for the aggregate memory must match the one in Aggregate, as both calls
  // address the same block.
  void Finalize(CScalarFunctionContext& ctx) override {
    finals.push_back(ctx.GetAggregateCount());
    auto* sum = static_cast<int64_t*>(ctx.GetAggregateStruct(sizeof(int64_t)));
    ctx.SetResult(*sum * 100 + ctx.GetAggregateCount());
  }
};

TEST_F(SqliteFunctionTest, AggregateCountsStartAgainForEveryGroupAndQuery) {
  CountingSum agg;
  ASSERT_TRUE(db->CreateFunction("csum", 1, agg));
  EXPECT_EQ(text("select csum(v) from g where k = 'a'"), "603;");
  EXPECT_EQ(agg.steps, (std::vector<int>{1, 2, 3}));
  agg.steps.clear();
  EXPECT_EQ(text("select csum(v) from g where k = 'a'"), "603;") << "a second query starts at 1 again";
  EXPECT_EQ(agg.steps, (std::vector<int>{1, 2, 3}));

  agg.steps.clear();
  agg.finals.clear();
  // Grouping brings the 'a' rows together although a 'b' row was inserted between them. The steps
  // therefore run 1, 2, 3 for 'a' and start again at 1 for 'b', with one Finalize for each group.
  EXPECT_EQ(text("select k, csum(v) from g group by k order by k"), "a;603;b;1001;");
  EXPECT_EQ(agg.steps, (std::vector<int>{1, 2, 3, 1}));
  EXPECT_EQ(agg.finals, (std::vector<int>{3, 1}));

  agg.finals.clear();
  EXPECT_EQ(text("select csum(v), csum(v * 2) from g where k = 'b'"), "1001;2001;") << "two contexts in one row";
  // An aggregate without "group by" returns one row even when nothing matches. Finalize then runs
  // with no step before it, so its memory must start zeroed and the count must be 0: 0 * 100 + 0.
  EXPECT_EQ(text("select csum(v) from g where k = 'none'"), "0;");
  EXPECT_EQ(agg.finals.back(), 0);
}

// Logs each request as "action:arg1:arg2", with null arguments written as empty text. For
// SQLITE_READ the arguments are table and column, so reading a column named v is denied in
// whatever table it occurs.
struct Recorder : CAuthorizer {
  std::vector<std::string> seen;
  int Authorize(int action, const char* arg1, const char* arg2, const char*, const char*) override {
    seen.push_back(std::string(AuthorizationCodeToString(action)) + ":" + (arg1 ? arg1 : "") + ":" + (arg2 ? arg2 : ""));
    bool secret = action == SQLITE_READ && arg2 && std::string(arg2) == "v";
    return secret ? SQLITE_DENY : SQLITE_OK;
  }
};

TEST_F(SqliteFunctionTest, AuthorizerSeesActionsAndCanDeny) {
  Recorder authorizer;
  ASSERT_TRUE(db->SetAuthorizer(authorizer));
  EXPECT_EQ(text("select k from g where k = 'b'"), "b;");
  // Column k is reported twice, once for the result list and once for the condition.
  EXPECT_EQ(authorizer.seen, (std::vector<std::string>{"SQLITE_SELECT::", "SQLITE_READ:g:k", "SQLITE_READ:g:k"}));
  // SQLITE_DENY makes the compilation of the statement fail, so no row is read.
  EXPECT_EQ(text("select v from g"), "error:SQLITE_AUTHaccess to g.v is prohibited");

  struct Case {
    int code;
    // Codes 0 and 32 are the outermost ones with a name here; -1 and 33 on either side must give
    // "Unknown" and not read past the names.
    const char* name;
  } names[] = {{0, "SQLITE_COPY"}, {9, "SQLITE_DELETE"}, {21, "SQLITE_SELECT"}, {32, "SQLITE_SAVEPOINT"},
               {33, "Unknown"}, {-1, "Unknown"}};
  for (const Case& c : names) EXPECT_STREQ(CAuthorizer::AuthorizationCodeToString(c.code), c.name);
}

struct Journal : CSqliteDatabaseHook {
  std::vector<std::string> events;
  bool vetoCommit = false;
  // Returning true turns the commit into a rollback. The event is recorded either way, so a vetoed
  // commit leaves "commit" followed by "rollback".
  bool CommitCallback() override {
    events.push_back("commit");
    return vetoCommit;
  }
  void RollbackCallback() override { events.push_back("rollback"); }
  void UpdateCallback(int type, const char* database, const char* table, int64_t rowId) override {
    events.push_back(std::to_string(type) + ":" + database + ":" + table + ":" + std::to_string(rowId));
  }
};

TEST_F(SqliteFunctionTest, HooksSeeChangesAndCanTurnACommitIntoARollback) {
  Journal journal;
  db->SetCommitHook(&journal);
  db->SetRollbackHook(&journal);
  db->SetUpdateHook(&journal);
  // Outside an explicit transaction each statement commits itself, so the row event (23 is
  // SQLITE_UPDATE) is followed at once by "commit". It also sets v of the 'b' row to 0, which the
  // condition v >= 0 below still matches.
  EXPECT_EQ(db->ExecuteUpdate("update g set v = 0 where k = 'b'"), 1);
  EXPECT_EQ(journal.events, (std::vector<std::string>{"23:main:g:3", "commit"}));

  journal.events.clear();
  journal.vetoCommit = true;
  // (A delete without a condition would empty the table without reporting single rows.)
  EXPECT_EQ(db->ExecuteUpdate("delete from g where v >= 0"), -1);
  // Rows are reported while the statement runs (9 is SQLITE_DELETE), before the commit is decided.
  // An update event is therefore no proof that the change lasts.
  EXPECT_EQ(journal.events, (std::vector<std::string>{"9:main:g:1", "9:main:g:2", "9:main:g:3", "9:main:g:4",
                                                      "commit", "rollback"}));
  EXPECT_EQ(db->ExecuteScalar("select count(*) from g"), 4) << "the vetoed delete was rolled back";

  journal.events.clear();
  db->SetCommitHook(nullptr);
  db->SetRollbackHook(nullptr);
  db->SetUpdateHook(nullptr);
  EXPECT_EQ(db->ExecuteUpdate("insert into g values('c', 1)"), 1);
  EXPECT_TRUE(journal.events.empty());
}

}  // namespace
