#!/usr/bin/env python3
"""A loopback HTTPS update feed for the feed's tests.

    feed_server.py FOLDER

Makes a test CA and a certificate for 127.0.0.1 with openssl, and an Ed25519 key that signs
every *.json file under FOLDER into FILE.sig (after putting the port where a file says @PORT@) (lower-case hex and a line feed), then serves
FOLDER over HTTPS on a free port. Prints one line, "PORT CA_FILE PUBLIC_KEY_HEX", and serves
until its standard input closes. Besides the files: /redirect/N redirects N times before
/channels.json, /to-http redirects to a plain http address, /stall sends its headers and then
nothing for 30 s.
"""
import http.server
import os
import ssl
import subprocess
import sys
import threading
import time


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_keys(folder):
    work = os.path.join(folder, ".keys")
    os.makedirs(work, exist_ok=True)
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    openssl("req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=tavrik test CA",
            cwd=work)
    openssl("req", *ec, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1", cwd=work)
    with open(os.path.join(work, "ext.cnf"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
            "-out", "server.pem", "-days", "2", "-extfile", "ext.cnf", cwd=work)
    openssl("genpkey", "-algorithm", "ed25519", "-out", "sign.pem", cwd=work)
    der = subprocess.run(["openssl", "pkey", "-in", "sign.pem", "-pubout", "-outform", "DER"], cwd=work, check=True,
                         capture_output=True).stdout
    return work, der[-32:].hex()


def sign_all(folder, work):
    for root, dirs, files in os.walk(folder):
        dirs[:] = [d for d in dirs if d != ".keys"]
        for name in files:
            if not name.endswith(".json"):
                continue
            path = os.path.join(root, name)
            signature = subprocess.run(["openssl", "pkeyutl", "-sign", "-inkey", os.path.join(work, "sign.pem"),
                                        "-rawin", "-in", path], check=True, capture_output=True).stdout
            with open(path + ".sig", "w") as f:
                f.write(signature.hex() + "\n")


def put_port(folder, port):
    """Writes the server's port where a list says @PORT@, before the lists are signed."""
    for root, dirs, files in os.walk(folder):
        dirs[:] = [d for d in dirs if d != ".keys"]
        for name in files:
            if name.endswith(".json"):
                path = os.path.join(root, name)
                with open(path, "rb") as f:
                    data = f.read()
                if b"@PORT@" in data:
                    with open(path, "wb") as f:
                        f.write(data.replace(b"@PORT@", str(port).encode()))


def main():
    folder = os.path.abspath(sys.argv[1])
    work, public = make_keys(folder)

    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *a, **k):
            super().__init__(*a, directory=folder, **k)

        def log_message(self, *_):
            pass

        def redirect(self, to):
            self.send_response(302)
            self.send_header("Location", to)
            self.send_header("Content-Length", "0")
            self.end_headers()

        def do_GET(self):
            port = self.server.server_address[1]
            if self.path.startswith("/redirect/"):
                n = int(self.path.split("/")[2])
                return self.redirect(f"/redirect/{n - 1}" if n > 1 else "/channels.json")
            if self.path == "/to-http":
                return self.redirect(f"http://127.0.0.1:{port}/channels.json")
            if self.path == "/stall":
                self.send_response(200)
                self.send_header("Content-Length", "100")
                self.end_headers()
                time.sleep(30)
                return
            return super().do_GET()

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    put_port(folder, server.server_address[1])
    sign_all(folder, work)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(work, "server.pem"), os.path.join(work, "server.key"))
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], os.path.join(work, "ca.pem"), public, flush=True)
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
