#!/usr/bin/env python3
"""A small HTTP file server for the download tests (Python standard library only).

Serves the files below --root on 127.0.0.1 at a free port, which it writes to --port-file.
Every request is appended to --log as "<method> <path> <status>". A POST is answered like a GET
of the same path; its body is appended to --bodies as one line of hex. Before each request the
--rules file (if present) is read again; each line is "<path> <rule>", where the rule is
"status:<code>" (answer with that status and the file, or a short body), "stall" (send the headers and a
few bytes, then nothing), "truncate" (announce the whole file, send half, close),
"hold:<file>" (send half, then the rest once <file> exists, or after 30 s), "silent" (read
the request, answer nothing; logged with status 0) or "trickle" (send the headers, then one byte
of the file every two seconds). "silent" and "trickle" give up after HOLD_SECONDS, so a client
without a time limit of its own is slow, not stuck.
"""
import argparse
import http.server
import os
import sys
import threading
import time
import urllib.parse


def load_rules(path):
    rules = {}
    try:
        with open(path) as f:
            for line in f:
                parts = line.split()
                if len(parts) == 2:
                    rules[parts[0]] = parts[1]
    except OSError:
        pass
    return rules


HOLD_SECONDS = 15


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def record(self, status):
        with self.server.log_lock, open(self.server.log_path, "a") as log:
            log.write("%s %s %d\n" % (self.command, self.path, status))

    def do_POST(self):
        length = min(int(self.headers.get("Content-Length", "0")), 1 << 20)
        body = self.rfile.read(length)
        with self.server.log_lock, open(self.server.bodies_path, "a") as log:
            log.write(body.hex() + "\n")
        self.do_GET()

    def do_GET(self):
        path = urllib.parse.urlparse(self.path).path
        rule = load_rules(self.server.rules_path).get(path, "")
        local = os.path.normpath(os.path.join(self.server.root, path.lstrip("/")))
        if rule == "silent":
            self.record(0)
            time.sleep(HOLD_SECONDS)
            self.close_connection = True
            return
        if rule.startswith("status:"):
            code = int(rule.split(":", 1)[1])
            body = b"error page\n"
            if local.startswith(self.server.root) and os.path.isfile(local):
                with open(local, "rb") as f:
                    body = f.read()
            self.record(code)
            self.send_response(code)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        if not local.startswith(self.server.root) or not os.path.isfile(local):
            self.record(404)
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        with open(local, "rb") as f:
            data = f.read()
        self.record(200)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if rule == "stall":
            self.wfile.write(data[:8])
            self.wfile.flush()
            time.sleep(3600)
            return
        if rule.startswith("hold:"):
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            for _ in range(300):
                if os.path.exists(rule.split(":", 1)[1]):
                    break
                time.sleep(0.1)
            self.wfile.write(data[len(data) // 2:])
            return
        if rule == "trickle":
            end = time.monotonic() + HOLD_SECONDS
            try:
                for i in range(len(data)):
                    if time.monotonic() >= end:
                        break
                    self.wfile.write(data[i : i + 1])
                    self.wfile.flush()
                    time.sleep(2)
            except OSError:
                pass  # the client gave up
            self.close_connection = True
            return
        if rule == "truncate":
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        self.wfile.write(data)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--rules", required=True)
    parser.add_argument("--bodies", default=os.devnull)
    args = parser.parse_args()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.root = os.path.realpath(args.root)
    server.log_path = args.log
    server.rules_path = args.rules
    server.bodies_path = args.bodies
    server.log_lock = threading.Lock()
    tmp = args.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(tmp, args.port_file)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
