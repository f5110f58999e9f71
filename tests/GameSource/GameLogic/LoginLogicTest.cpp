// The login logic against the independent loopback account server: every request and reply,
// the refusals of bad arguments and missing secrets, and hostile replies. Script callbacks are
// recorded by a native script engine; the Lua road is in LoginScriptTest.
#include <gtest/gtest.h>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>
#include "GameSource/GameLogic/LogicVariant.h"
#include "GameSource/GameLogic/LoginLogic.h"
#include "androidhost/AndroidLog.h"
#include "config/ClientSettings.h"
#include "engine/ReleasePool.h"
#include "fixtures/LoginPeer.h"
#include "fixtures/RecordingScriptEngine.h"
#include "platform/android/OperationPlatform.h"

namespace {

using Args = std::vector<std::string>;

// SetUp registers these in array order under the ids 101 to 115. A callback the login logic makes
// under a name not listed here has no handler from this fixture, so take() cannot show it.
const char* const kCallbacks[] = {
    "OnNetworkConnect", "OnNetworkConnectResult", "OnClose", "RegisterGuestAccountResult",
    "RegisterAccountResult", "AuthLogonChallenge", "AuthLogonProof", "addAccountInfo",
    "SynchroSerListBegin", "addServerItem", "SynchroSerListEnd", "addAccountRoleInfo",
    "LoginGameServerResult", "LoginVerify", "LoginResult",
};

// The login logic with the peer's test frames (opcode 1111) kept aside.
class ProbedLogin : public CLoginLogic {
public:
  // Payload copies, oldest first. The fixture never empties this, so ask() waits for the count to
  // grow rather than for the list to be non-empty.
  std::vector<std::vector<uint8_t>> testFrames;
  void OnNetworkRecv(CNetPacket& packet) override {
    // The range from contents() to wpos() is the whole payload, whatever has been read from it.
    // Returning here keeps the frame from the base class, so test traffic causes no callback in
    // the recordings.
    if (packet.GetOpcode() == 1111) {
      testFrames.emplace_back(packet.contents(), packet.contents() + packet.wpos());
      return;
    }
    CLoginLogic::OnNetworkRecv(packet);
  }
};

// A script's argument list: built like the scripts build it (pending release, plus the one
// reference that PostMethod consumes).
struct ArgList {
  LogicVariant* list = LogicVariant::createArray();
  // Copying an ArgList copies the pointer without touching the count, and there is no destructor.
  // That lets post() take one by value, but a list that is built and never posted has to be
  // released by hand.
  ArgList() { list->retain(); }
  ArgList& s(const char* text) { list->addVariantWithString(text); return *this; }
  ArgList& i(int value) { list->addVariantWithInt(value); return *this; }
  ArgList& b(bool value) { list->addVariantWithBool(value); return *this; }
  // Adds a value of another variant type than i() does.
  // BadArgumentListsSendNothingAndAreReleasedOnce relies on that: an account id given as u32 must
  // be refused even though the number itself would do.
  ArgList& u32(unsigned value) { list->addWithUint32(value); return *this; }
};

// Fixture that gives each test its own login object and recording engine on top of the peer. Tests
// post requests, call replies() to tick until the answers are in, and compare the recorded
// callbacks as texts. They call connect() first unless they test connecting itself or need no
// connection.
class Login : public zortest::LoginPeerTest {
protected:
  zortest::RecordingScriptEngine* engine = nullptr;
  ProbedLogin* login = nullptr;
  // Maps the handler id a recorded call carries back to its callback name, for take().
  std::map<int, std::string> names;

  void SetUp() override {
    LoginPeerTest::SetUp();
    engine = zortest::RecordingScriptEngine::install();
    OperationPlatform::SetVersion("1.4.2");
    login = new ProbedLogin;
    // Incremented before use, so the first callback gets 101.
    int id = 100;
    for (const char* name : kCallbacks) {
      login->RegisterScriptMethod(name, ++id);
      names[id] = name;
    }
  }
  // Undoes SetUp in reverse: the login object and the lists still waiting in the pool go while the
  // script engine is installed, and the peer's own teardown comes last. The null check covers a
  // SetUp that ended before the object was made.
  void TearDown() override {
    if (login) login->release();
    eng::ReleasePool::current().drain();
    eng::ScriptEngineManager::shared()->removeScriptEngine();
    LoginPeerTest::TearDown();
  }

  // The callbacks so far as "Name(arg, arg)" texts, and forget them.
  std::vector<std::string> take() {
    std::vector<std::string> out;
    for (const auto& call : engine->calls) {
      std::string text = names[call.handler] + "(";
      // Arguments are already typed texts from the recorder, so two of them, "U16:2" and "S:FF",
      // join to "Name(U16:2, S:FF)" and an empty list gives "Name()".
      for (size_t k = 0; k < call.args.size(); ++k) text += (k ? ", " : "") + call.args[k];
      out.push_back(text + ")");
    }
    engine->calls.clear();
    return out;
  }
  // Tests the condition before the clock and before ticking, so one that already holds returns
  // true without an update. Nothing else in the fixture calls update(), so replies arrive while
  // this loop runs. The 0.016 is the frame time told to the logic; the real pause is about a
  // millisecond.
  bool tickUntil(const std::function<bool()>& done, int ms = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      login->update(0.016f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // The callbacks of every reply to what was sent so far: the peer answers in order, so once
  // its answer to "sync" is here, all earlier replies have been dispatched. The second round
  // covers a request the client sends by itself on a reply (the proof after a challenge).
  std::vector<std::string> replies() {
    ask("sync");
    ask("sync");
    return take();
  }
  // Leaving the connecting state can also mean failure, hence the separate IsValid() check. The
  // final take() drops the connection callbacks, so a test's first replies() holds nothing but the
  // answers to its own requests.
  void connect() {
    ASSERT_TRUE(login->Connect("127.0.0.1", peerPort(), 0));
    ASSERT_TRUE(tickUntil([&] { return login->GetState() != NetState_Connecting; }));
    ASSERT_TRUE(login->IsValid());
    take();
  }
  // Uses up the reference the ArgList constructor took, so the caller must not release the list
  // afterwards.
  void post(const char* name, ArgList args) { login->PostMethod(name, args.list); }
  // Sends a test command to the peer.
  void tell(const std::string& command) {
    CNetPacket p(1111, 200);
    p << command;
    login->SendPacket(p);
  }
  // Asks the peer for a test frame (dump / stats) and returns its payload.
  std::vector<uint8_t> ask(const std::string& command) {
    tell(command);
    size_t before = login->testFrames.size();
    EXPECT_TRUE(tickUntil([&] { return login->testFrames.size() > before; }));
    return login->testFrames.empty() ? std::vector<uint8_t>() : login->testFrames.back();
  }
  std::string askText(const std::string& command) {
    auto bytes = ask(command);
    return std::string(bytes.begin(), bytes.end());
  }
  // Searches every recent line, including those from before the request under test, so tests call
  // clearLogLines() first.
  bool logged(const std::string& part) {
    for (const auto& line : androidhost::recentLogLines())
      if (line.text.find(part) != std::string::npos) return true;
    return false;
  }
  // Registers a user account and posts its logon challenge.
  void registerAndLogOn(const char* name, const char* password) {
    post("PostMethod_RegisterAccount", ArgList().s(name).s(password).s("channel-7"));
    EXPECT_EQ(replies(), (std::vector<std::string>{"RegisterAccountResult(U8:0)"}));
    post("PostMethod_AuthLogonChallenge", ArgList().s(name).s(password));
  }
};

// Connects by hand because connect() would throw away the two callbacks compared here. The integer
// after the address is left out of the comparison, which is a prefix test: rfind with position 0
// can match at the start alone.
TEST_F(Login, ConnectKeysTheCipherBeforeTheScriptHearsOfIt) {
  ASSERT_TRUE(login->Connect("127.0.0.1", peerPort(), 0));
  ASSERT_TRUE(tickUntil([&] { return login->GetState() != NetState_Connecting; }));
  auto calls = take();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].rfind("OnNetworkConnect(S:127.0.0.1, I:", 0), 0u);
  EXPECT_EQ(calls[1], "OnNetworkConnectResult(I:0)");
  EXPECT_TRUE(login->GetAuthCrypt()->IsInitialized());
}

// This request takes no arguments, so a null list is valid for it. The peer picks the rest of the
// guest name, so the check stops at "guest".
TEST_F(Login, GuestRegistration) {
  connect();
  login->PostMethod("PostMethod_RegisterAguestAccount", nullptr);
  auto calls = replies();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].rfind("RegisterGuestAccountResult(I:0, S:guest", 0), 0u) << calls[0];
  EXPECT_EQ(ask("dump 5"), (std::vector<uint8_t>{5, 0, 0, 0}));  // the platform type as int32
}

TEST_F(Login, UserAccountLogsOnAndGetsItsInfoServersRoleAndToken) {
  connect();
  registerAndLogOn("alice", "s3cret");
  auto calls = replies();
  // One proof result, one account info, then the server list as begin, three items and end. A
  // successful challenge causes no callback of its own: the client answers it with the proof by
  // itself.
  ASSERT_EQ(calls.size(), 7u);
  EXPECT_EQ(calls[0], "AuthLogonProof(U8:0)");
  const std::string& info = calls[1];
  EXPECT_EQ(info.rfind("addAccountInfo(U32:", 0), 0u);
  // Leaves out the account id, which the peer assigns, and matches the rest up to the closing
  // bracket. 4294967295 is the largest uint32 and 9007199254740992 is 2^53, so a field cut or read
  // as signed would show.
  EXPECT_NE(info.find(", U32:2, U32:3, U32:4, U32:4294967295, U64:6, U64:9007199254740992, U64:8)"),
            std::string::npos)
      << info;
  // Cuts out the id: "addAccountInfo(U32:17, U32:2, ..." becomes "17, U32:2, ..." and then "17".
  std::string account = info.substr(std::string("addAccountInfo(U32:").size());
  account = account.substr(0, account.find(','));
  EXPECT_EQ(calls[2], "SynchroSerListBegin()");
  EXPECT_EQ(calls[3], "addServerItem(U16:1, S:Azure Ridge, S:127.0.0.1:7001, U16:4, U16:1, U16:300, U16:2, U16:0)");
  EXPECT_EQ(calls[4], "addServerItem(U16:2, S:Iron Vale, S:127.0.0.1:7002, U16:4, U16:2, U16:150, U16:0, U16:1)");
  EXPECT_EQ(calls[5], "addServerItem(U16:3, S:Ember Coast, S:127.0.0.1:7003, U16:4, U16:1, U16:999, U16:5, U16:0)");
  EXPECT_EQ(calls[6], "SynchroSerListEnd()");

  // The role and game server requests take the id as an int variant. The peer's role id is ten
  // times it, so account 17 expects U32:170.
  int id = std::stoi(account);
  post("PostMethod_CheckServerRole", ArgList().i(1).i(id));  // no role there: no callback
  post("PostMethod_CheckServerRole", ArgList().i(2).i(id));
  calls = replies();
  EXPECT_EQ(calls, (std::vector<std::string>{"addAccountRoleInfo(U16:2, U32:" + std::to_string(id * 10) +
                                              ", U16:7, U16:3, U16:12, U16:1, S:Heroalice)"}));

  // The flag alone separates the two requests, and the last argument of the answer shows which one
  // was served. 4000000000 is above 2^31 and would read -294967296 if it were taken as signed.
  post("PostMethod_LoginGameServer", ArgList().i(2).i(id).b(true));
  post("PostMethod_LoginGameServer", ArgList().i(2).i(id).b(false));
  calls = replies();
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "LoginGameServerResult(U16:2, U32:" + account + ", U32:4000000000, S:FF)",
                       "LoginGameServerResult(U16:2, U32:" + account + ", U32:4000000000, S:0102030405060708)",
                   }));
}

// The failed proof is the sole callback: no account info and no server list may follow it. The
// first replies() discards the registration result.
TEST_F(Login, WrongPasswordFailsTheProof) {
  connect();
  post("PostMethod_RegisterAccount", ArgList().s("bob").s("right").s("channel-7"));
  replies();
  post("PostMethod_AuthLogonChallenge", ArgList().s("bob").s("wrong"));
  EXPECT_EQ(replies(), (std::vector<std::string>{"AuthLogonProof(U8:1)"}));
}

TEST_F(Login, UnknownAccountGetsAnEmptyChallengeAndSendsNoProof) {
  connect();
  post("PostMethod_AuthLogonChallenge", ArgList().s("nobody").s("x"));
  EXPECT_EQ(replies(), (std::vector<std::string>{"AuthLogonChallenge()"}));
  // One frame of 11 bytes is the challenge itself: three version bytes, the platform byte, six
  // letters of "nobody" and the closing zero. A proof would have made it two frames. The sync
  // commands are not counted in these figures.
  EXPECT_EQ(askText("stats"), "frames=1 bytes=" + std::to_string(4 + 7));
}

TEST_F(Login, ChallengeCarriesVersionPlatformAndName) {
  connect();
  struct Case {
    const char* version;
    std::vector<uint8_t> head;
  } cases[] = {
      {"1.4.2", {1, 4, 2, 5}},
      {"2.13", {2, 0, 0, 5}},  // missing numbers are zero
      {"7", {0, 0, 0, 5}},
  };
  // The version is set before each post because the request carries it. A full three-part text
  // yields all its numbers: "1.4.2" with "carol" gives 1, 4, 2, 5, the five letters and a zero.
  // The shorter texts do not, as "2.13" gives 2, 0, 0 and "7" gives 0, 0, 0.
  for (const Case& c : cases) {
    OperationPlatform::SetVersion(c.version);
    post("PostMethod_AuthLogonChallenge", ArgList().s("carol").s("pw"));
    replies();
    std::vector<uint8_t> expected = c.head;
    for (char ch : std::string("carol")) expected.push_back(static_cast<uint8_t>(ch));
    expected.push_back(0);
    EXPECT_EQ(ask("dump 7"), expected) << c.version;
  }
}

TEST_F(Login, LongNamesAreCutTo31CharactersInTheFixedFields) {
  connect();
  std::string name(40, 'n');
  // 31 letters and the terminator fill the 32 bytes exactly, so the 40-letter name must lose nine
  // letters and still end in a zero.
  std::string field = std::string(31, 'n') + '\0';
  post("PostMethod_RegisterAccount", ArgList().s(name.c_str()).s("pw").s("channel-7"));
  replies();
  auto reg = ask("dump 6");
  ASSERT_GE(reg.size(), 32u + 16u);
  EXPECT_EQ(std::string(reg.begin(), reg.begin() + 32), field);
  tell("challenge-any");  // the peer answers the next challenge whatever the name
  post("PostMethod_AuthLogonChallenge", ArgList().s(name.c_str()).s("pw"));
  replies();
  auto proof = ask("dump 8");
  // The 32-byte name and 16 bytes after it. The size is exact here, while the registration payload
  // may be longer than its first 48 bytes.
  ASSERT_EQ(proof.size(), 48u);
  EXPECT_EQ(std::string(proof.begin(), proof.begin() + 32), field);
}

// Bad argument lists send nothing and still give back exactly the one reference.
TEST_F(Login, BadArgumentListsSendNothingAndAreReleasedOnce) {
  connect();
  struct Case {
    const char* request;
    std::function<void(ArgList&)> fill;
  } cases[] = {
      {"PostMethod_AuthLogonChallenge", [](ArgList& a) { a.s("dave"); }},
      {"PostMethod_AuthLogonChallenge", [](ArgList& a) { a.s("dave").i(5); }},
      {"PostMethod_RegisterAccount", [](ArgList& a) { a.s("dave").s("pw"); }},
      {"PostMethod_RegisterAccount", [](ArgList& a) { a.s("dave").b(true).s("x"); }},
      {"PostMethod_CheckServerRole", [](ArgList& a) { a.i(2); }},
      {"PostMethod_CheckServerRole", [](ArgList& a) { a.i(2).i(0); }},  // account 0: nothing
      {"PostMethod_CheckServerRole", [](ArgList& a) { a.i(2).u32(7); }},
      {"PostMethod_LoginGameServer", [](ArgList& a) { a.i(2).i(7); }},
      {"PostMethod_LoginGameServer", [](ArgList& a) { a.i(2).i(7).i(1); }},
      {"PostMethod_NoSuchRequest", [](ArgList& a) { a.i(1); }},
  };
  for (const Case& c : cases) {
    ArgList args;
    c.fill(args);
    // Traced: the pool and the ArgList hold one reference each, so this is 2. The probe makes it 3
    // and a correct post brings it back to 2. A post that kept the list would leave 3, and one
    // that released it twice would leave 1. The probe also keeps the list alive for the check.
    unsigned before = args.list->retainCount();
    args.list->retain();  // probe
    login->PostMethod(c.request, args.list);
    EXPECT_EQ(args.list->retainCount(), before) << c.request;
    args.list->release();
  }
  // A null list is refused as well, without a reference to give back.
  login->PostMethod("PostMethod_AuthLogonChallenge", nullptr);
  login->PostMethod("PostMethod_LoginGameServer", nullptr);
  login->PostMethod("PostMethod_CheckServerRole", nullptr);
  EXPECT_EQ(askText("stats"), "frames=0 bytes=0");
  EXPECT_TRUE(take().empty());
}

TEST_F(Login, RequestsNeedingTheSaltRefuseWithoutIt) {
  connect();
  // Unset after connecting, so the connection is up and the missing salt is what stops the two
  // requests. The log must name each refused request, and the peer must have received neither.
  config::ClientSettings::unset(config::kPasswordSalt);
  androidhost::clearLogLines();
  post("PostMethod_AuthLogonChallenge", ArgList().s("erin").s("pw"));
  post("PostMethod_RegisterAccount", ArgList().s("erin").s("pw").s("channel-7"));
  EXPECT_TRUE(logged("PostMethod_AuthLogonChallenge refused: the client setting PasswordSalt"));
  EXPECT_TRUE(logged("PostMethod_RegisterAccount refused: the client setting PasswordSalt"));
  EXPECT_EQ(askText("stats"), "frames=0 bytes=0");
}

TEST_F(Login, NeitherPasswordNorTokenReachesTheLog) {
  // Cleared before connecting, so the lines written while the cipher is keyed are searched too.
  androidhost::clearLogLines();
  connect();
  post("PostMethod_RegisterAccount", ArgList().s("frank").s("Pa55-unlogged").s("channel-7"));
  replies();
  post("PostMethod_AuthLogonChallenge", ArgList().s("frank").s("Pa55-unlogged"));
  auto calls = replies();
  // 19 is the length of "addAccountInfo(U32:", so this takes the digits up to the first comma. If
  // the logon gave no account info, "0" keeps stoi from throwing.
  std::string account = calls.size() > 1 ? calls[1].substr(19, calls[1].find(',') - 19) : "0";
  // With false the answer carries the token 0102030405060708, as the logon test shows, so that
  // text would be in the log if the reply were written out.
  post("PostMethod_LoginGameServer", ArgList().i(2).i(std::stoi(account)).b(false));
  replies();
  for (const auto& line : androidhost::recentLogLines()) {
    EXPECT_EQ(line.text.find("Pa55-unlogged"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("0102030405060708"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find(secrets().salt), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find(secrets().keyHex), std::string::npos) << line.text;
  }
}

// Replies shorter than their records, or with more entries than they carry, convert only what
// is there; nothing reaches a script from outside the payload.
TEST_F(Login, HostileRepliesConvertOnlyWhatIsThere) {
  connect();
  struct Case {
    const char* hostile;
    std::vector<std::string> calls;
    const char* logPart;  // null: no error line expected
  } cases[] = {
      {"server-count",
       {"SynchroSerListBegin()",
        "addServerItem(U16:1, S:Azure Ridge, S:127.0.0.1:7001, U16:4, U16:1, U16:300, U16:2, U16:0)",
        "addServerItem(U16:1, S:Azure Ridge, S:127.0.0.1:7001, U16:4, U16:1, U16:300, U16:2, U16:0)",
        "SynchroSerListEnd()"},
       "claims 1000 entries and carries 2 whole ones"},
      {"guest-short", {}, "reply RegisterGuestAccount (opcode 5) carries 52 bytes"},
      {"info-short", {}, "reply AccountInfo (opcode 9) carries 16 bytes"},
      {"empty-info", {}, nullptr},
      {"role-short", {}, "cut role record"},
      {"role-unterminated", {"addAccountRoleInfo(U16:2, U32:9, U16:1, U16:2, U16:3, U16:4, S:Abc)"}, nullptr},
      {"token-short", {}, "reply LoginWorldServer (opcode 12) carries 12 bytes"},
      {"challenge-short", {}, "reply AuthLogonChallenge (opcode 7) carries 3 bytes"},
      {"register-tail-missing", {"RegisterAccountResult(U8:0)"}, nullptr},
  };
  // All cases share one connection, so each also shows that the session still answers after the
  // bad reply before it. A claimed count of 1000 with two whole records must give begin, two items
  // and end. A role name without its zero ends where the payload does, giving "Abc".
  for (const Case& c : cases) {
    androidhost::clearLogLines();
    tell(std::string("hostile ") + c.hostile);
    auto calls = replies();
    EXPECT_EQ(calls, c.calls) << c.hostile;
    // A null logPart means the log is not checked for that case, not that it must be empty.
    if (c.logPart) {
      EXPECT_TRUE(logged(c.logPart)) << c.hostile;
    }
  }
  EXPECT_EQ(askText("stats"), "frames=0 bytes=0");  // and no proof went out for the cut challenge
}

// Needs no connection: the events are called directly on the object, and the result code must
// reach the script unchanged as an int.
TEST_F(Login, SdkEventsReachTheirCallbacks) {
  login->OnLoginVerify();
  login->OnLoginResult(2);
  EXPECT_EQ(take(), (std::vector<std::string>{"LoginVerify()", "LoginResult(I:2)"}));
}

TEST_F(Login, CreateHandsBackOneReference) {
  CLoginLogic* created = CLoginLogic::create();
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->retainCount(), 1u);
  EXPECT_EQ(created->getType(), Logic_Login);
  // Draining shows that the one reference belongs to the caller and is not pending in the pool,
  // unlike that of LogicVariant::createArray(). The count would otherwise drop here, so the caller
  // has to release the object itself.
  eng::ReleasePool::current().drain();
  EXPECT_EQ(created->retainCount(), 1u);
  created->release();
}

}  // namespace
