/*
 * Turns named script requests into packets for the account server, and the server's reply packets
 * into named script callbacks. Both directions are table driven: PostMethod looks a name up in
 * kRequests, OnNetworkRecv looks an opcode up in kReplies, and the method found there packs or
 * unpacks the fields. A logon takes two rounds that share m_accountName, m_passwordDigest and
 * m_hasDigest: the challenge request stores them, and a nonzero challenge in the reply makes
 * sendLogonProof send them without the scripts taking part. The header cipher has to be keyed
 * before the scripts are told that the connection stands.
 */
#include "GameSource/GameLogic/LoginLogic.h"
#include <openssl/crypto.h>
#include <algorithm>
#include <optional>
#include <vector>
#include "GameSource/GameLogic/AccountRoleRecord.h"
#include "GameSource/GameLogic/LogicVariant.h"
#include "Network/Opcodes.h"
#include "Network/SharedSecrets.h"
#include "platform/android/OperationPlatform.h"
#include "support/Assert.h"
#include "support/Log.h"
#include "support/SSL/BigNumber.h"
#include "support/SSL/MD5.h"

// The scripts receive their callbacks under these exact texts, so changing one cuts off the script
// function that listens for it.
const char* const CLoginLogic::ScriptMethod_RegisterGuestAccountResult = "RegisterGuestAccountResult";
const char* const CLoginLogic::ScriptMethod_RegisterAccountResult = "RegisterAccountResult";
const char* const CLoginLogic::ScriptMethod_AuthLogonChallenge = "AuthLogonChallenge";
const char* const CLoginLogic::ScriptMethod_AuthLogonProof = "AuthLogonProof";
const char* const CLoginLogic::ScriptMethod_addAccountInfo = "addAccountInfo";
const char* const CLoginLogic::ScriptMethod_SynchroSerListBegin = "SynchroSerListBegin";
const char* const CLoginLogic::ScriptMethod_addServerItem = "addServerItem";
const char* const CLoginLogic::ScriptMethod_SynchroSerListEnd = "SynchroSerListEnd";
const char* const CLoginLogic::ScriptMethod_addAccountRoleInfo = "addAccountRoleInfo";
const char* const CLoginLogic::ScriptMethod_LoginGameServerResult = "LoginGameServerResult";
const char* const CLoginLogic::ScriptMethod_LoginVerify = "LoginVerify";
const char* const CLoginLogic::ScriptMethod_LoginResult = "LoginResult";

namespace {

// The enumerators come from the shared opcode list, so a number is changed there and not here.
enum LoginOpcode : uint16_t { ZOR_ACCOUNT_OPCODES(ZOR_OPCODE_ENUMERATOR) };

constexpr size_t kRequestReserve = 200;
constexpr size_t kNameField = 32;  // at most 31 characters and a zero
// The size of an MD5 result. The header declares m_passwordDigest with the same 16, and the two
// have to change together.
constexpr size_t kDigestLength = 16;

// Requests by name. Every row is compared (a name could run several senders).
struct LoginRequest {
  const char* name;
  void (CLoginLogic::*send)(LogicVariant* args);
};
// A new request needs a row here besides its method; a name that matches no row runs no sender.
const LoginRequest kRequests[] = {
    {"PostMethod_AuthLogonChallenge", &CLoginLogic::PostMethod_AuthLogonChallenge},
    {"PostMethod_RegisterAccount", &CLoginLogic::PostMethod_RegisterAccount},
    {"PostMethod_RegisterAguestAccount", &CLoginLogic::PostMethod_RegisterAguestAccount},
    {"PostMethod_CheckServerRole", &CLoginLogic::PostMethod_CheckServerRole},
    {"PostMethod_LoginGameServer", &CLoginLogic::PostMethod_LoginGameServer},
};

// Replies by opcode, with the payload each needs before anything of it is converted.
struct LoginReply {
  uint16_t opcode;
  const char* name;
  uint32_t minimumLength;
  void (CLoginLogic::*receive)(CNetPacket& packet);
};
// For LoginWorldServer the minimum is the sum of the fields read, 2 + 4 + 4 + 8 = 18. AccountInfo
// has 0 because its receiver accepts an empty payload and tests for the full record itself.
// ServerList covers just its three 16-bit header numbers, since the receiver works out how many
// entries really follow.
const LoginReply kReplies[] = {
    {CMD_C2A2C_CREATE_GUEST_ACCOUNT, "RegisterGuestAccount", 108, &CLoginLogic::RecvRegisterGuestAccount},
    {CMD_C2A2C_CREATE_USER_ACCOUNT, "RegisterAccount", 1, &CLoginLogic::RecvRegisterAccount},
    {CMD_C2A2C_AUTH_LOGON_CHALLENGE, "AuthLogonChallenge", 8, &CLoginLogic::RecvAuthLogonChallenge},
    {CMD_C2A2C_AUTH_LOGON_PROOF, "AuthLogonProof", 1, &CLoginLogic::RecvAuthLogonProof},
    {CMD_A2C_SYN_ACCOUNT_INFO, "AccountInfo", 0, &CLoginLogic::RecvAccountInfo},
    {CMD_C2A2C_QUERY_SERVER_LIST, "ServerList", 6, &CLoginLogic::RecvServerList},
    {CMD_C2A2W2A2C_QUERY_SERVER_USER_INFO, "ServerUserInfo", 7, &CLoginLogic::RecvServerUserInfo},
    {CMD_C2A2W2A2C_QUERY_LOGIN_WORLDSERVER, "LoginWorldServer", 18, &CLoginLogic::RecvLoginWorldServer},
};

#pragma pack(push, 1)
// The head of request 7; the account name follows it as a zero-terminated text.
struct CMD_C_DATA_AUTH_LOGON_CHALLENGE {
  uint8_t version[3];
  uint8_t platform;
};
// Request 8: the account name in a fixed field and the password digest.
struct LogonProof {
  char accountName[kNameField];
  uint8_t passwordDigest[kDigestLength];
};
#pragma pack(pop)
// These structs go into the packet as raw bytes, so a changed member or a lost packing would shift
// what the server reads.
static_assert(sizeof(CMD_C_DATA_AUTH_LOGON_CHALLENGE) == 4, "wire size");
static_assert(sizeof(LogonProof) == 48, "wire size");

// Record layouts (offsets within the record).
namespace GuestAccountRecord {
// The result lies last, in bytes 104 to 107, which gives the 108 bytes the reply table asks for.
constexpr size_t kFirstText = 0, kFirstWidth = 32, kSecondText = 32, kSecondWidth = 64, kValue = 96,
                 kResult = 104;
}
namespace AccountInfoRecord {
// Five 4-byte words end at byte 20, and three 8-byte values fill bytes 24 to 47.
constexpr size_t kSize = 48;
constexpr size_t kWords[5] = {0, 4, 8, 12, 16};  // 20..23 reserved
constexpr size_t kLongs[3] = {24, 32, 40};
}  // namespace AccountInfoRecord
namespace ServerListEntry {
// Two texts of 32 bytes and six values of 2 make 64 + 12 = 76, which is also the step from one
// entry to the next.
constexpr size_t kSize = 76;
constexpr size_t kFirstText = 0, kSecondText = 32, kTextWidth = 32, kValues = 64;  // six uint16
}  // namespace ServerListEntry

const char* tagName(ScriptVariantType tag) {
  switch (tag) {
    case ScriptVariantType::String: return "String";
    case ScriptVariantType::Int: return "Int";
    case ScriptVariantType::Bool: return "Bool";
    case ScriptVariantType::Invalid: return "nothing";
    default: return "another type";
  }
}

// A request's argument list, checked once where it enters: null list and count against the
// assertion lines of the request, then every element read against its expected tag. A list that
// is short or wrongly tagged yields nothing, so the request is not sent.
class Arguments {
public:
  // `tags`: one letter per element read: 's' String, 'i' Int, 'b' Bool. Lines of 0: no box.
  static std::optional<Arguments> check(const char* request, LogicVariant* args, const char* tags,
                                        int nullLine, int countLine) {
    // The tag text doubles as the count: "iib" asks for three elements.
    size_t needed = std::char_traits<char>::length(tags);
    if (!args) {
      if (nullLine) PEL_ASSERT_AT(false, request, nullLine);
      return std::nullopt;
    }
    // A negative size is raised to zero before the cast; as a size_t, -1 would become a huge count
    // and pass the test for too few.
    size_t count = static_cast<size_t>(std::max(args->getVariantSize(), 0));
    // The assertion wants the exact count, while the test below only refuses too few. If execution
    // goes on after a failed assertion, surplus elements are ignored.
    if (countLine) PEL_ASSERT_AT(count == needed, request, countLine);
    if (count < needed) {
      Dov::XLogError("%s: %zu argument(s) given, %zu needed; nothing sent", request, count, needed);
      return std::nullopt;
    }
    Arguments out;
    for (size_t i = 0; i < needed; ++i) {
      LogicVariant* item = args->at(static_cast<int>(i));
      // Any letter other than 's' and 'b' is taken as Int, so a mistyped tag is not noticed here.
      ScriptVariantType want = tags[i] == 's' ? ScriptVariantType::String
                               : tags[i] == 'b' ? ScriptVariantType::Bool
                                                : ScriptVariantType::Int;
      // A null element counts as Invalid, which matches none of the wanted types and is logged as
      // "nothing".
      ScriptVariantType got = item ? item->getType() : ScriptVariantType::Invalid;
      if (got != want) {
        Dov::XLogError("%s: argument %zu must be %s, not %s; nothing sent", request, i, tagName(want),
                       tagName(got));
        return std::nullopt;
      }
      out.m_items.push_back(item);
    }
    return out;
  }
  // The accessors test neither index nor type. They rely on check having accepted the list, so the
  // index must be below the number of tags and the accessor must fit its letter.
  const char* text(size_t i) const { return m_items[i]->getString(); }
  int number(size_t i) const { return m_items[i]->getInt(); }
  bool flag(size_t i) const { return m_items[i]->getBool(); }

private:
  // Borrowed from the posted list, so an Arguments object and the texts it returns must not be
  // kept once the sender has returned.
  std::vector<const LogicVariant*> m_items;
};

// The name in the proof's and the registration's fixed field: at most 31 bytes, zero-filled.
std::string nameField(const std::string& name) {
  // A name of 40 characters is cut to 31 and byte 31 stays zero; one of 5 is followed by 27 zeros.
  std::string field(kNameField, '\0');
  std::copy_n(name.begin(), std::min(name.size(), kNameField - 1), field.begin());
  return field;
}

// MD5 of the password's bytes followed by the salt; false (nothing computed) without a salt.
bool passwordDigest(const char* who, const char* password, uint8_t out[kDigestLength]) {
  // The request name is handed to the salt lookup and also heads the log line below.
  auto salt = netsecrets::passwordSalt(who);
  if (!salt) return false;
  MD5Hash md5;
  md5.UpdateData(reinterpret_cast<const uint8_t*>(password), std::char_traits<char>::length(password));
  md5.UpdateData(*salt);
  bool done = md5.Finalize();
  // The digest is copied out before the hash object's own copy is wiped. This happens even when
  // Finalize failed, so callers may use the output only if the function returned true.
  std::copy_n(md5.GetDigest(), kDigestLength, out);
  OPENSSL_cleanse(const_cast<uint8_t*>(md5.GetDigest()), kDigestLength);
  OPENSSL_cleanse(&(*salt)[0], salt->size());
  if (!done) Dov::XLogError("%s refused: the password digest could not be computed", who);
  return done;
}

}  // namespace

// The zeros are no usable digest; m_hasDigest, which starts false, is what tells whether one is
// held.
CLoginLogic::CLoginLogic() : CNetworkLogic(Logic_Login) { std::fill_n(m_passwordDigest, kDigestLength, 0); }

CLoginLogic::~CLoginLogic() { forgetPassword(); }

CLoginLogic* CLoginLogic::create() {
  CLoginLogic* logic = new CLoginLogic();
  if (!logic) return nullptr;
  // A failed set-up drops the sole reference, so the caller gets either a working object or null
  // and has nothing to clean up.
  if (!logic->InitLogic()) {
    logic->release();
    return nullptr;
  }
  return logic;
}

void CLoginLogic::forgetPassword() {
  // OPENSSL_cleanse is used because a plain fill just before destruction may be optimised away.
  // The flag goes down with the bytes, so a challenge that arrives later finds nothing to send;
  // the account name is left alone.
  OPENSSL_cleanse(m_passwordDigest, sizeof m_passwordDigest);
  m_hasDigest = false;
}

void CLoginLogic::PostMethod(const char* name, LogicVariant* args) {
  // The base handler sees the request first, whether or not a row below matches.
  CLogicHandler::PostMethod(name, args);
  if (name) {
    for (const LoginRequest& row : kRequests)
      if (std::strcmp(name, row.name) == 0) (this->*row.send)(args);
  }
  // This must stay last: the senders read texts and numbers straight out of the list. It also runs
  // for a null or unknown name, so the poster's reference is given back in those cases too.
  releasePostedList(name, args);
}

// The argument list is ignored, so null or surplus arguments do no harm; the platform type is the
// whole payload.
void CLoginLogic::PostMethod_RegisterAguestAccount(LogicVariant*) {
  CNetPacket packet(CMD_C2A2C_CREATE_GUEST_ACCOUNT, kRequestReserve);
  packet << static_cast<int32_t>(OperationPlatform::type());
  SendPacket(packet);
}

void CLoginLogic::PostMethod_RegisterAccount(LogicVariant* args) {
  auto in = Arguments::check("PostMethod_RegisterAccount", args, "sss", 98, 99);
  if (!in) return;
  uint8_t digest[kDigestLength];
  // Nothing is sent without a digest, so the account cannot be registered with an undefined one.
  if (!passwordDigest("PostMethod_RegisterAccount", in->text(1), digest)) return;
  CNetPacket packet(CMD_C2A2C_CREATE_USER_ACCOUNT, kRequestReserve);
  // The name is cut exactly as in the logon proof, so a name over 31 characters is registered in
  // the form the proof later sends. The wire order is name, digest, third text, platform.
  packet << nameField(in->text(0)).c_str();
  packet.append(digest, kDigestLength);
  packet << in->text(2) << static_cast<int32_t>(OperationPlatform::type());
  // The packet has its own copy by now, so the one on the stack can go.
  OPENSSL_cleanse(digest, sizeof digest);
  SendPacket(packet);
}

void CLoginLogic::PostMethod_AuthLogonChallenge(LogicVariant* args) {
  auto in = Arguments::check("PostMethod_AuthLogonChallenge", args, "ss", 72, 73);
  if (!in) return;
  // The old digest goes before the new one is computed. If that fails, m_hasDigest stays false and
  // a later challenge cannot be answered with the previous user's password.
  forgetPassword();
  if (!passwordDigest("PostMethod_AuthLogonChallenge", in->text(1), m_passwordDigest)) return;
  m_hasDigest = true;
  // The name is stored because the proof is built when the reply arrives, after the posted list
  // has been given back.
  m_accountName = in->text(0);
  std::vector<uint8_t> version;
  OperationPlatform::GetVersion(version);
  version.resize(3, 0);  // a shorter version text leaves its missing numbers at zero
  CMD_C_DATA_AUTH_LOGON_CHALLENGE head{{version[0], version[1], version[2]},
                                       static_cast<uint8_t>(OperationPlatform::type())};
  CNetPacket packet(CMD_C2A2C_AUTH_LOGON_CHALLENGE, kRequestReserve);
  packet.append(head);
  packet << m_accountName;
  SendPacket(packet);
}

void CLoginLogic::PostMethod_CheckServerRole(LogicVariant* args) {
  auto in = Arguments::check("PostMethod_CheckServerRole", args, "ii", 0, 0);
  // A zero second number ends the request silently, without a log line.
  if (!in || in->number(1) == 0) return;
  CNetPacket packet(CMD_C2A2W2A2C_QUERY_SERVER_USER_INFO, kRequestReserve);
  packet << static_cast<uint16_t>(in->number(0)) << static_cast<uint32_t>(in->number(1));
  SendPacket(packet);
}

void CLoginLogic::PostMethod_LoginGameServer(LogicVariant* args) {
  auto in = Arguments::check("PostMethod_LoginGameServer", args, "iib", 415, 416);
  if (!in) return;
  CNetPacket packet(CMD_C2A2W2A2C_QUERY_LOGIN_WORLDSERVER, kRequestReserve);
  // The numbers are narrowed to their wire widths without a range test: a first number of 65537
  // would go out as 1.
  packet << static_cast<uint16_t>(in->number(0)) << static_cast<uint32_t>(in->number(1))
         << static_cast<uint8_t>(in->flag(2) ? 1 : 0);
  SendPacket(packet);
}

// Runs from the reply side, when a nonzero challenge comes in. The digest is kept after sending,
// so a further challenge on the same object is answered with the same name and digest until the
// next logon request replaces them.
void CLoginLogic::sendLogonProof() {
  if (!m_hasDigest) {
    Dov::XLogError("AuthLogonChallenge: a challenge arrived with no logon under way; no proof sent");
    return;
  }
  LogonProof proof{};
  // nameField returns exactly 32 bytes, the size of the struct's name field, so the copy fills it
  // without overrunning into the digest.
  std::string field = nameField(m_accountName);
  std::copy(field.begin(), field.end(), proof.accountName);
  std::copy_n(m_passwordDigest, kDigestLength, proof.passwordDigest);
  CNetPacket packet(CMD_C2A2C_AUTH_LOGON_PROOF, kRequestReserve);
  packet.append(reinterpret_cast<const uint8_t*>(&proof), sizeof proof);
  OPENSSL_cleanse(&proof, sizeof proof);
  SendPacket(packet);
}

void CLoginLogic::OnNetworkConnect(const char* host, int port) { CNetworkLogic::OnNetworkConnect(host, port); }

void CLoginLogic::OnNetworkConnectResult(emConnectRet result) {
  // The cipher is keyed only on a successful connect. If keying fails, the scripts are told that
  // the connect failed, so they do not start posting requests on a connection whose headers cannot
  // be handled.
  if (result == ConnectResult_Connected && !KeyHeaderCipher()) result = ConnectResult_Failed;
  CNetworkLogic::OnNetworkConnectResult(result);
}

void CLoginLogic::OnNetworkClose() { CNetworkLogic::OnNetworkClose(); }

void CLoginLogic::OnNetworkRecv(CNetPacket& packet) {
  for (const LoginReply& row : kReplies) {
    // An opcode without a row falls through the loop and is dropped without a log line. The first
    // matching row ends the search, so a second row for the same opcode would never run.
    if (row.opcode != packet.GetOpcode()) continue;
    if (packet.size() < row.minimumLength) {
      Dov::XLogError("reply %s (opcode %u) carries %u bytes, needs %u; ignored", row.name, row.opcode,
                     packet.size(), row.minimumLength);
      return;
    }
    (this->*row.receive)(packet);
    return;
  }
}

void CLoginLogic::RecvRegisterGuestAccount(CNetPacket& packet) {
  namespace R = GuestAccountRecord;
  // The fields are peeked at fixed offsets because the callback takes them in another order than
  // they lie in the record: result first, then the two texts, then the 8-byte value.
  size_t at = packet.rpos();
  callScriptMethod<int, std::string, std::string, uint64_t>(
      ScriptMethod_RegisterGuestAccountResult, packet.peek<int32_t>(at + R::kResult),
      packet.peekText(at + R::kFirstText, R::kFirstWidth), packet.peekText(at + R::kSecondText, R::kSecondWidth),
      packet.peek<uint64_t>(at + R::kValue));
}

void CLoginLogic::RecvRegisterAccount(CNetPacket& packet) {
  uint8_t result = 0;
  uint64_t account = 0;  // read and not passed on
  packet >> result >> account;
  callScriptMethod<uint8_t>(ScriptMethod_RegisterAccountResult, result);
}

void CLoginLogic::RecvAuthLogonChallenge(CNetPacket& packet) {
  uint64_t challenge = 0;
  packet >> challenge;
  // Zero hands the decision to the scripts through the callback. With any other value the proof
  // goes out at once, and the scripts next hear from the server's answer to it.
  if (challenge == 0) callScriptMethod(ScriptMethod_AuthLogonChallenge);
  else sendLogonProof();
}

void CLoginLogic::RecvAuthLogonProof(CNetPacket& packet) {
  uint8_t result = 0;
  packet >> result;
  callScriptMethod<uint8_t>(ScriptMethod_AuthLogonProof, result);
}

void CLoginLogic::RecvAccountInfo(CNetPacket& packet) {
  namespace R = AccountInfoRecord;
  // An empty payload is a permitted answer: no callback and no log line. From 1 to 47 bytes it
  // counts as cut and is logged.
  if (packet.size() == 0) return;
  if (packet.size() < R::kSize) {
    Dov::XLogError("reply AccountInfo (opcode 9) carries %u bytes, needs %zu; ignored", packet.size(), R::kSize);
    return;
  }
  callScriptMethod<uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint64_t, uint64_t, uint64_t>(
      ScriptMethod_addAccountInfo, packet.peek<uint32_t>(R::kWords[0]), packet.peek<uint32_t>(R::kWords[1]),
      packet.peek<uint32_t>(R::kWords[2]), packet.peek<uint32_t>(R::kWords[3]), packet.peek<uint32_t>(R::kWords[4]),
      packet.peek<uint64_t>(R::kLongs[0]), packet.peek<uint64_t>(R::kLongs[1]), packet.peek<uint64_t>(R::kLongs[2]));
}

void CLoginLogic::RecvServerList(CNetPacket& packet) {
  namespace E = ServerListEntry;
  uint16_t lastPage = 0, page = 0, count = 0;
  packet >> lastPage >> page >> count;
  // With three pages, page 1 raises Begin, page 2 only adds items and page 3 raises End after its
  // items. A list of a single page raises both from one packet.
  if (page == 1) callScriptMethod(ScriptMethod_SynchroSerListBegin);
  size_t first = packet.rpos();
  // Whole entries only: 160 bytes left give 160 / 76 = 2, and the 8 bytes over are not read.
  size_t present = packet.remaining() / E::kSize;
  if (count > present)
    Dov::XLogError("reply ServerList claims %u entries and carries %zu whole ones; only those are passed on",
                   count, present);
  // The smaller of claim and content bounds the reads, so a count of 5 with two entries present
  // stops after two.
  for (size_t i = 0; i < std::min<size_t>(count, present); ++i) {
    size_t at = first + E::kSize * i;
    // The k-th 16-bit value of this entry; value(1) lies at byte 64 + 2 = 66 of it.
    auto value = [&](size_t k) { return packet.peek<uint16_t>(at + E::kValues + 2 * k); };
    // The callback's order differs from the record's: the second value leads, the second text
    // comes before the first, and the first value follows the texts.
    callScriptMethod<uint16_t, std::string, std::string, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t>(
        ScriptMethod_addServerItem, value(1), packet.peekText(at + E::kSecondText, E::kTextWidth),
        packet.peekText(at + E::kFirstText, E::kTextWidth), value(0), value(2), value(3), value(4), value(5));
  }
  // End depends on the page numbers alone, so it is raised even when the last page holds no
  // entries.
  if (lastPage <= page) callScriptMethod(ScriptMethod_SynchroSerListEnd);
}

void CLoginLogic::RecvServerUserInfo(CNetPacket& packet) {
  uint16_t server = 0;
  uint32_t account = 0;  // read and not passed on
  uint8_t present = 0;
  packet >> server >> account >> present;
  // A zero flag means that no role record follows; the scripts get no callback for that server.
  if (!present) return;
  AccountRoleRecord role;
  // The record starts right behind the 7 header bytes. It is read in full before the callback, so
  // the scripts never get a half-filled role.
  if (!ReadAccountRoleRecord(packet, packet.rpos(), role)) {
    Dov::XLogError("reply ServerUserInfo (opcode 11) carries a cut role record; ignored");
    return;
  }
  callScriptMethod<uint16_t, uint32_t, uint16_t, uint16_t, uint16_t, uint16_t, std::string>(
      ScriptMethod_addAccountRoleInfo, server, role.value, role.values[0], role.values[1], role.values[2],
      role.values[3], role.text);
}

void CLoginLogic::RecvLoginWorldServer(CNetPacket& packet) {
  uint16_t server = 0;
  uint32_t first = 0, second = 0;
  uint64_t token = 0;
  packet >> server >> first >> second >> token;
  // The 64-bit token reaches the scripts as hexadecimal text, not as a number.
  BigNumber number;
  number.SetUint64(token);
  callScriptMethod<uint16_t, uint32_t, uint32_t, std::string>(ScriptMethod_LoginGameServerResult, server, first,
                                                               second, number.AsHexStr());
}

void CLoginLogic::OnLoginVerify() { callScriptMethod(ScriptMethod_LoginVerify); }

void CLoginLogic::OnLoginResult(int code) { callScriptMethod<int>(ScriptMethod_LoginResult, code); }
