#!/usr/bin/env python3
"""Reference digests, HMACs and RC4 streams for the crypto tests, from Python's standard
library (hashlib, hmac) and a plain RC4 written here. Prints lower-case hex.

  digest NAME FILE                 hashlib digest of the file
  hmac KEYHEX FILE                 HMAC-SHA1 of the file
  rc4 KEYHEX DROP FILE             the file enciphered after DROP key-stream bytes
  headercipher KEYHEX MSGHEX FILE  the file enciphered by RC4 keyed with HMAC-SHA1(key, msg),
                                   1024 key-stream bytes dropped
  int EXPR                         a Python integer expression, printed as hex
"""
import hashlib
import hmac
import sys


def rc4(key, data, drop=0):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 0xFF
        s[i], s[j] = s[j], s[i]
    i = j = 0
    out = bytearray()
    for n in range(drop + len(data)):
        i = (i + 1) & 0xFF
        j = (j + s[i]) & 0xFF
        s[i], s[j] = s[j], s[i]
        k = s[(s[i] + s[j]) & 0xFF]
        if n >= drop:
            out.append(data[n - drop] ^ k)
    return bytes(out)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def main(argv):
    op = argv[1]
    if op == "digest":
        print(hashlib.new(argv[2], read(argv[3])).hexdigest())
    elif op == "hmac":
        print(hmac.new(bytes.fromhex(argv[2]), read(argv[3]), hashlib.sha1).hexdigest())
    elif op == "rc4":
        print(rc4(bytes.fromhex(argv[2]), read(argv[4]), int(argv[3])).hex())
    elif op == "headercipher":
        key = hmac.new(bytes.fromhex(argv[2]), bytes.fromhex(argv[3]), hashlib.sha1).digest()
        print(rc4(key, read(argv[4]), 1024).hex())
    elif op == "int":
        value = eval(argv[2], {"__builtins__": {}, "pow": pow})
        print(("-" if value < 0 else "") + format(abs(value), "x"))
    else:
        sys.exit("unknown operation " + op)


if __name__ == "__main__":
    main(sys.argv)
