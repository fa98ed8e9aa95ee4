#!/usr/bin/env python3
"""Local HTTP peer for the engine tests: /generate_204 answers 204 with no body,
/payload/N answers N bytes. Usage: http_server.py PORT (binds 127.0.0.1 only)."""
import http.server
import sys


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path == "/generate_204":
            self.send_response(204)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if self.path.startswith("/payload/"):
            try:
                size = min(int(self.path[len("/payload/"):]), 16 * 1024 * 1024)
            except ValueError:
                size = -1
            if size >= 0:
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Content-Length", str(size))
                self.end_headers()
                self.wfile.write(b"t" * size)
                return
        self.send_response(404)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def log_message(self, *args):
        pass


if __name__ == "__main__":
    server = http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler)
    server.serve_forever()
