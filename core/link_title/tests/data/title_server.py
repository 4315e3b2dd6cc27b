# A loopback HTTP server for the link-title tests. Prints "<port> <pid>" once it listens.
import http.server
import os
import socketserver
import sys
import time


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send(self, body, content_type="text/html"):
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = self.path
        if path == "/plain":
            self.send(b"<html><head><title>Pasta recipes | Sample Kitchen</title>"
                      b"<meta property='og:site_name' content='Sample Kitchen'></head></html>")
        elif path == "/latin1":
            self.send("<title>Caf\u00e9 \u00e0 la carte</title>".encode("latin-1"), "text/html; charset=ISO-8859-1")
        elif path == "/meta-charset":
            self.send(b"<meta charset=\"windows-1252\"><title>\x93Quoted\x94 title</title>")
        elif path.startswith("/redirect/"):
            n = int(path.rsplit("/", 1)[1])
            if n == 0:
                self.send(b"<title>Arrived</title>")
            else:
                self.send_response(302)
                self.send_header("Location", "/redirect/%d" % (n - 1))
                self.send_header("Content-Length", "0")
                self.end_headers()
        elif path == "/to-file":
            self.send_response(302)
            self.send_header("Location", "file:///etc/passwd")
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif path == "/huge-late":
            self.send(b" " * (3 << 20) + b"<title>Late</title>")
        elif path == "/endless":
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.end_headers()
            try:
                self.wfile.write(b"<title>Early</title>")
                chunk = b"x" * 65536
                for _ in range(100000):
                    self.wfile.write(chunk)
            except (BrokenPipeError, ConnectionResetError):
                pass
        elif path == "/slow":
            time.sleep(5)
            self.send(b"<title>Too late</title>")
        elif path == "/missing":
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
        else:
            self.send(b"<html><body>no title here</body></html>")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
print(server.server_address[1], os.getpid(), flush=True)
sys.stdout.close()
server.serve_forever()
