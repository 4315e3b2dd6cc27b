"""A loopback HTTP server for the fetch tests. Prints its port, then serves until killed.

GET /log gives every earlier request as JSON lines (method, path, host, headers, body) and
clears it. Other paths:
  /echo                      200, body "ok"
  /to?url=U&code=C           C (default 302) to U
  /hop/N?code=C              C to /hop/N-1 until N is 0, then 200
  /bare/C                    C without a location
  /size/N                    200 with N bytes of "x"
  /drip                      200, then one byte every 100 ms for 10 s
  /cookies                   two set-cookie headers
  /reply?status=S&type=T&body=B   S with content-type T and body B
  /titled/N                  an HTML page titled "Far page" followed by N bytes of "x"
  /untyped                   200 with a titled page and no content-type

With --tls DIR it serves HTTPS: a test CA and a certificate for 127.0.0.1, pages.test and
pics.test are made there with openssl, and the CA's path is printed after the port.
"""
import json
import os
import ssl
import subprocess
import sys
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LOG = []


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        if url.path == "/log":
            lines = "".join(json.dumps(e) + "\n" for e in LOG)
            LOG.clear()
            return self.send(200, lines.encode())
        LOG.append({"method": self.command, "path": self.path, "host": self.headers.get("Host"),
                    "headers": {k.lower(): v for k, v in self.headers.items()},
                    "body": body.decode("utf-8", "replace")})
        parts = url.path.strip("/").split("/")
        if parts[0] == "to":
            code = int(query.get("code", ["302"])[0])
            return self.send(code, headers=[("Location", query["url"][0])])
        if parts[0] == "hop":
            left = int(parts[1])
            if left == 0:
                return self.send(200, b"arrived")
            code = query.get("code", ["302"])[0]
            return self.send(int(code), headers=[("Location", "/hop/%d?code=%s" % (left - 1, code))])
        if parts[0] == "bare":
            return self.send(int(parts[1]), b"no location")
        if parts[0] == "size":
            return self.send(200, b"x" * int(parts[1]))
        if parts[0] == "drip":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            try:
                for _ in range(100):
                    self.wfile.write(b"x")
                    self.wfile.flush()
                    time.sleep(0.1)
            except OSError:
                pass
            return
        if parts[0] == "cookies":
            return self.send(200, b"", [("Set-Cookie", "a=1"), ("Set-Cookie", "b=2")])
        if parts[0] == "reply":
            status = int(query.get("status", ["200"])[0])
            kind = query.get("type", ["application/json"])[0]
            return self.send(status, query.get("body", [""])[0].encode(), [("Content-Type", kind)])
        if parts[0] == "titled":
            page = b"<html><head><title>Far page</title></head><body>" + b"x" * int(parts[1])
            return self.send(200, page, [("Content-Type", "text/html; charset=utf-8")])
        if parts[0] == "untyped":
            return self.send(200, b"<html><head><title>Bare page</title></head></html>")
        return self.send(200, b"ok")

    do_GET = do_POST = do_PUT = do_PATCH = do_DELETE = do_OPTIONS = do_HEAD = handle_any


def make_certificates(folder):
    def run(*args):
        subprocess.run(["openssl", *args], cwd=folder, check=True, capture_output=True)
    run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=tavrik test CA",
        "-keyout", "ca.key", "-out", "ca.pem")
    run("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=pages.test", "-keyout", "server.key",
        "-out", "server.csr")
    with open(os.path.join(folder, "names.ext"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:pages.test,DNS:pics.test\n")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
        "-days", "2", "-extfile", "names.ext", "-out", "server.pem")
    return os.path.join(folder, "ca.pem")


class QuietServer(ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        pass  # a client that refuses the test certificate, or hangs up early


server = QuietServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
if len(sys.argv) == 3 and sys.argv[1] == "--tls":
    ca = make_certificates(sys.argv[2])
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(sys.argv[2], "server.pem"), os.path.join(sys.argv[2], "server.key"))
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], ca, flush=True)
else:
    print(server.server_address[1], flush=True)
server.serve_forever()
