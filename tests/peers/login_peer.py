#!/usr/bin/env python3
"""Loopback account server for the network and login tests.

Written from the protocol alone, with Python's standard library (hmac, hashlib) and its own
RC4, so that a mistake in the client's cipher or framing cannot cancel itself out.

Frames: 4-byte header (uint16 opcode, uint16 payload length, little-endian), enciphered per
direction with RC4 keyed by HMAC-SHA1(seed, key bytes) after dropping 1,024 key-stream bytes;
the payload travels in the clear.

The shared values come from the environment (hex for key and seed):
  ZOR_PEER_CIPHER_KEY, ZOR_PEER_CIPHER_SEED, ZOR_PEER_PASSWORD_SALT
The peer prints "PORT <n>" on its first output line and serves until stdin closes.

Opcode 1111 carries test commands (a text payload) that make the peer misbehave on purpose;
see Session.command.

ZOR_PEER_MODE picks what the peer does with the client's frames: "login" (the default) plays
the account server; "report" sends every frame back inside a test frame ("F", opcode, payload);
"game" plays the few game-server answers the game session's tests need (see Session.game).

For the main job's road (scripts/road.sh), optional:
  ZOR_PEER_ACCOUNTS      "name:password,..." accounts the account server knows from the start
  ZOR_PEER_GAME_ADDRESS  "host:port" listed for the server on which accounts have their role
  ZOR_PEER_ROLE_NAME     the role's name in the game server's role record (default "Hero")
"""
import hashlib
import hmac
import os
import socket
import struct
import sys
import threading

TEST = 1111
GUEST, REGISTER, CHALLENGE, PROOF, ACCOUNT_INFO, SERVER_LIST, ROLE, LOGIN_GAME = range(5, 13)
PLATFORM_TYPE = 5
HEARTBEAT, CHECK, ROLE_LOGIN, ROLE_INFO = 13, 14, 16, 17
HERO_LIST = 19
GAME_D, GAME_E, GAME_ROLE_ID, GAME_ROLE_LEVEL = 0x11223344, 0x55667788, 4242, 27
GAME_TOKEN = 0x0102030405060708  # what the account server's game-server login hands out


class Rc4:
    def __init__(self, key):
        s = list(range(256))
        j = 0
        for i in range(256):
            j = (j + s[i] + key[i % len(key)]) & 0xFF
            s[i], s[j] = s[j], s[i]
        self.s, self.i, self.j = s, 0, 0

    def crypt(self, data):
        s, i, j = self.s, self.i, self.j
        out = bytearray(data)
        for n in range(len(out)):
            i = (i + 1) & 0xFF
            j = (j + s[i]) & 0xFF
            s[i], s[j] = s[j], s[i]
            out[n] ^= s[(s[i] + s[j]) & 0xFF]
        self.i, self.j = i, j
        return bytes(out)


def header_stream(key, seed):
    significant = key.rstrip(b"\0")  # the key as a number, least significant byte first
    stream = Rc4(hmac.new(seed, significant, hashlib.sha1).digest())
    stream.crypt(bytes(1024))
    return stream


def text_field(text, width):
    raw = text.encode()[: width - 1]
    return raw + bytes(width - len(raw))


def cstr(data, at):
    end = data.find(b"\0", at)
    if end < 0:
        return data[at:], len(data)
    return data[at:end], end + 1


ROLE_SERVER = 2  # every account has its role on this server only
SERVERS = [  # id, name, address, then four more values, sent in pages of two
    (1, "Azure Ridge", "127.0.0.1:7001", 1, 300, 2, 0),
    (2, "Iron Vale", os.environ.get("ZOR_PEER_GAME_ADDRESS", "127.0.0.1:7002"), 2, 150, 0, 1),
    (3, "Ember Coast", "127.0.0.1:7003", 1, 999, 5, 0),
]
PAGE = 2


class Accounts:
    def __init__(self, salt):
        self.salt = salt
        self.lock = threading.Lock()
        self.by_name = {}  # name -> (digest, account id)
        self.next_id = 1000
        self.roles = {}  # (server id, account id) -> role tuple

    def digest(self, password):
        return hashlib.md5(password + self.salt).digest()

    def add(self, name, digest):
        with self.lock:
            if name in self.by_name:
                return None
            self.next_id += 1
            self.by_name[name] = (digest, self.next_id)
            self.roles[(ROLE_SERVER, self.next_id)] = (self.next_id * 10, 7, 3, 12, 1, "Hero" + name.decode())
            return self.next_id


class Session:
    def __init__(self, conn, key, seed, accounts):
        self.conn = conn
        self.send_stream = header_stream(key, seed)
        self.recv_stream = header_stream(key, seed)
        self.accounts = accounts
        self.buf = b""
        self.echo = False
        self.last = {}
        self.frames = 0
        self.payload_bytes = 0
        self.challenged = None
        self.account_id = None
        self.mode = os.environ.get("ZOR_PEER_MODE", "login")
        self.received = []  # opcodes, in game mode
        self.challenge_any = False

    # --- framing ---
    def frame(self, opcode, payload=b""):
        header = self.send_stream.crypt(struct.pack("<HH", opcode, len(payload)))
        return header + payload

    def send(self, opcode, payload=b""):
        self.conn.sendall(self.frame(opcode, payload))

    def read_exact(self, n):
        while len(self.buf) < n:
            chunk = self.conn.recv(65536)
            if not chunk:
                raise EOFError
            self.buf += chunk
        data, self.buf = self.buf[:n], self.buf[n:]
        return data

    def read_frame(self):
        opcode, length = struct.unpack("<HH", self.recv_stream.crypt(self.read_exact(4)))
        return opcode, self.read_exact(length)

    def wait_go(self):
        while True:
            opcode, payload = self.read_frame()
            if opcode == TEST and payload.rstrip(b"\0") == b"go":
                return

    def serve(self):
        try:
            while True:
                opcode, payload = self.read_frame()
                if opcode == TEST:
                    if not self.command(payload.rstrip(b"\0").decode()):
                        return
                    continue
                self.frames += 1
                self.payload_bytes += len(payload)
                self.last[opcode] = payload
                if self.echo:
                    self.send(opcode, payload)
                elif self.mode == "report":
                    self.report(opcode, payload)
                elif self.mode == "game":
                    self.game(opcode, payload)
                else:
                    self.login(opcode, payload)
        except (EOFError, ConnectionError, OSError):
            pass
        finally:
            try:
                self.conn.close()
            except OSError:
                pass

    # --- test commands ---
    @staticmethod
    def pattern(opcode, length):
        return bytes((i + opcode) & 0xFF for i in range(length))

    def command(self, text):
        """Returns False when the session ends."""
        words = text.split()
        name, args = words[0], words[1:]
        if name == "echo":
            self.echo = True
        elif name == "frames":  # frames op:len,op:len ... in one write
            data = b""
            for item in args[0].split(","):
                op, length = (int(v) for v in item.split(":"))
                data += self.frame(op, self.pattern(op, length))
            self.conn.sendall(data)
        elif name == "split":  # header in two halves and the payload, each after a "go"
            op, length = int(args[0]), int(args[1])
            data = self.frame(op, self.pattern(op, length))
            self.conn.sendall(data[:2])
            self.wait_go()
            self.conn.sendall(data[2:4])
            self.wait_go()
            self.conn.sendall(data[4:])
        elif name == "wrap":  # a frame of len1, then len2 split at cut, the rest after a "go"
            first, big, cut = (int(v) for v in args)
            data = self.frame(1, self.pattern(1, first)) + self.frame(2, self.pattern(2, big))
            self.conn.sendall(data[: 4 + first + 4 + cut])
            self.wait_go()
            self.conn.sendall(data[4 + first + 4 + cut:])
        elif name == "dump":  # the last payload received with an opcode
            self.send(TEST, self.last.get(int(args[0]), b""))
        elif name == "sync":  # answered after every reply to what came before
            self.send(TEST)
        elif name == "send":  # send op:hex op:hex ... in one write
            self.conn.sendall(b"".join(self.frame(int(op), bytes.fromhex(data))
                                       for op, data in (item.split(":") for item in args)))
        elif name == "order":  # the opcodes received in game mode
            self.send(TEST, b"O" + ",".join(str(op) for op in self.received).encode())
        elif name == "stats":
            self.send(TEST, ("frames=%d bytes=%d" % (self.frames, self.payload_bytes)).encode())
        elif name == "challenge-any":  # the next challenge is answered whatever the name
            self.challenge_any = True
        elif name == "hostile":
            self.hostile(args[0])
        elif name == "reset":
            self.conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            return False
        elif name == "close":
            return False
        return True

    def hostile(self, what):
        entry = self.server_entry(SERVERS[0])
        if what == "server-count":  # claims 1000 entries, carries 2 and half of a third
            self.send(SERVER_LIST, struct.pack("<HHH", 1, 1, 1000) + entry + entry + entry[:40])
        elif what == "guest-short":
            self.send(GUEST, text_field("guest", 32) + text_field("pw", 64)[:20])
        elif what == "info-short":
            self.send(ACCOUNT_INFO, struct.pack("<IIII", 1, 2, 3, 4))
        elif what == "role-short":  # flag set, record cut inside its fixed part
            self.send(ROLE, struct.pack("<HIB", 2, 5, 1) + struct.pack("<IH", 9, 9))
        elif what == "role-unterminated":  # the text runs to the end of the payload
            self.send(ROLE, struct.pack("<HIB", 2, 5, 1) + struct.pack("<IHHHH", 9, 1, 2, 3, 4) + b"Abc")
        elif what == "token-short":
            self.send(LOGIN_GAME, struct.pack("<HII", 2, 5, 6) + b"\xff\xff")
        elif what == "challenge-short":
            self.send(CHALLENGE, b"\x01\x02\x03")
        elif what == "register-tail-missing":  # the result byte without its 64-bit tail
            self.send(REGISTER, b"\x00")
        elif what == "empty-info":
            self.send(ACCOUNT_INFO)
        elif what == "zero-length-9":
            self.send(9)

    # --- the game server, as far as the game session's tests need it ---
    def report(self, opcode, payload):
        """Every frame the client sends comes back inside a test frame: "F", opcode, payload."""
        self.send(TEST, b"F" + struct.pack("<H", opcode) + payload)

    def game(self, opcode, payload):
        self.received.append(opcode)
        if opcode == HEARTBEAT:
            self.send(HEARTBEAT, payload[:4])
        elif opcode == CHECK:  # uint32 account, uint64 token -> A, B, C (1: passed), D, E
            account, token = struct.unpack_from("<IQ", payload.ljust(12, b"\0"))
            passed = 1 if token == GAME_TOKEN else 0
            self.send(CHECK, struct.pack("<IQHII", account, token, passed, GAME_D, GAME_E))
        elif opcode == ROLE_LOGIN:
            self.send(ROLE_LOGIN, struct.pack("<H", 0))
            self.send(ROLE_INFO, self.role_record())
        elif opcode == HERO_LIST:  # uint32 role id -> one page with one hero of that owner
            (role,) = struct.unpack_from("<I", payload.ljust(4, b"\0"))
            hero = struct.pack("<III", 501, role, 31).ljust(154, b"\0")
            self.send(HERO_LIST, struct.pack("<BBB", 1, 1, 1) + hero)

    @staticmethod
    def role_record():
        name = os.environb.get(b"ZOR_PEER_ROLE_NAME", b"Hero").decode("utf-8", "replace")
        record = struct.pack("<II", GAME_ROLE_ID, 77) + text_field(name, 32) + text_field("", 128)
        record += struct.pack("<BBH", 1, 2, GAME_ROLE_LEVEL)  # sex, country, level
        return record.ljust(310, b"\0")

    # --- the login protocol ---
    @staticmethod
    def server_entry(server):
        sid, name, address, v3, v4, v5, v6 = server
        return text_field(address, 32) + text_field(name, 32) + struct.pack("<HHHHHH", 4, sid, v3, v4, v5, v6)

    def login(self, opcode, payload):
        if opcode == GUEST:
            (platform,) = struct.unpack_from("<i", payload)
            if platform != PLATFORM_TYPE or len(payload) != 4:
                self.send(GUEST, bytes(104) + struct.pack("<i", 2) + bytes(4))
                return
            name = b"guest%d" % (self.accounts.next_id + 1)
            password = os.urandom(6).hex().encode()
            account = self.accounts.add(name, self.accounts.digest(password))
            record = text_field(name.decode(), 32) + text_field(password.decode(), 64)
            self.send(GUEST, record + struct.pack("<Qi", account, 0) + bytes(4))
        elif opcode == REGISTER:
            name, at = cstr(payload, 0)
            digest = payload[at:at + 16]
            third, at = cstr(payload, at + 16)
            (platform,) = struct.unpack_from("<i", payload, at)
            ok = len(name) <= 31 and len(digest) == 16 and platform == PLATFORM_TYPE and third == b"channel-7"
            account = self.accounts.add(name, digest) if ok else None
            self.send(REGISTER, struct.pack("<BQ", 0 if account else 1, account or 0))
        elif opcode == CHALLENGE:
            version, platform = payload[:3], payload[3]
            name, _ = cstr(payload, 4)
            known = (name in self.accounts.by_name or self.challenge_any) and platform == PLATFORM_TYPE
            self.challenge_any = False
            self.challenged = name if known else None
            self.send(CHALLENGE, struct.pack("<Q", 0x1234567890ABCDEF if known else 0))
        elif opcode == PROOF:
            field, digest = payload[:32], payload[32:48]
            name = field.split(b"\0", 1)[0]
            entry = self.accounts.by_name.get(self.challenged)
            good = (len(payload) == 48 and entry is not None and name == self.challenged
                    and field == text_field(name.decode(), 32) and digest == entry[0])
            self.send(PROOF, b"\x00" if good else b"\x01")
            if good:
                self.account_id = entry[1]
                self.send_account_info()
                self.send_server_list()
        elif opcode == ROLE:
            sid, account = struct.unpack_from("<HI", payload)
            role = self.accounts.roles.get((sid, account))
            reply = struct.pack("<HIB", sid, account, 1 if role else 0)
            if role:
                value, a, b, c, d, text = role
                reply += struct.pack("<IHHHH", value, a, b, c, d) + text.encode() + b"\0"
            self.send(ROLE, reply)
        elif opcode == LOGIN_GAME:
            sid, account, flag = struct.unpack_from("<HIB", payload)
            if account != self.account_id:
                return
            token = 0xFF if flag else GAME_TOKEN
            self.send(LOGIN_GAME, struct.pack("<HIIQ", sid, account, 4000000000, token))

    def send_account_info(self):
        a = self.account_id
        self.send(ACCOUNT_INFO, struct.pack("<IIIIIIQQQ", a, 2, 3, 4, 0xFFFFFFFF, 0xDEAD, 6, 2 ** 53, 8))

    def send_server_list(self):
        pages = [SERVERS[i:i + PAGE] for i in range(0, len(SERVERS), PAGE)]
        for number, page in enumerate(pages, 1):
            body = b"".join(self.server_entry(s) for s in page)
            self.send(SERVER_LIST, struct.pack("<HHH", len(pages), number, len(page)) + body)


def main():
    key = bytes.fromhex(os.environ["ZOR_PEER_CIPHER_KEY"])
    seed = bytes.fromhex(os.environ["ZOR_PEER_CIPHER_SEED"])
    salt = os.environ["ZOR_PEER_PASSWORD_SALT"].encode()
    accounts = Accounts(salt)
    for item in filter(None, os.environ.get("ZOR_PEER_ACCOUNTS", "").split(",")):
        name, password = item.split(":", 1)
        accounts.add(name.encode(), accounts.digest(password.encode()))
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print("PORT %d" % listener.getsockname()[1], flush=True)

    def accept_loop():
        while True:
            try:
                conn, _ = listener.accept()
            except OSError:
                return
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            session = Session(conn, key, seed, accounts)
            threading.Thread(target=session.serve, daemon=True).start()

    threading.Thread(target=accept_loop, daemon=True).start()
    sys.stdin.read()  # the test closes our stdin when it is done


if __name__ == "__main__":
    main()
