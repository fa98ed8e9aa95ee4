#!/usr/bin/env python3
"""Small peers for the TUN tests in network namespaces.

  netpeers.py http ADDR PORT LOG     a web server; each request's peer address goes to LOG;
                                     /blob/N answers N MiB of zeros
  netpeers.py https ADDR PORT LOG CHAIN KEY
                                     the same over TLS, with the certificate chain and key
                                     in the PEM files CHAIN and KEY
  netpeers.py dns ADDR PORT LOG      a resolver answering every A question with 192.0.2.53;
                                     each query's peer address goes to LOG
  netpeers.py query ADDR PORT NAME   asks the resolver for NAME's A record; prints the
                                     address and exits 0, or exits 1 after 5 s
"""
import http.server
import socket
import ssl
import struct
import sys


def log_peer(path, address):
    with open(path, "a", encoding="ascii") as out:
        out.write(address + "\n")


def serve_http(addr, port, log, tls=None):
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            log_peer(log, self.client_address[0])
            if self.path.startswith("/blob/") and self.path[6:].isdigit():
                mib = min(int(self.path[6:]), 16384)
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Content-Length", str(mib << 20))
                self.end_headers()
                chunk = bytes(1 << 20)
                for _ in range(mib):
                    self.wfile.write(chunk)
                return
            body = b"tovana netns page\n"
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    family = socket.AF_INET6 if ":" in addr else socket.AF_INET

    class Server(http.server.ThreadingHTTPServer):
        address_family = family

    server = Server((addr, port), Handler)
    if tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(tls[0], tls[1])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    server.serve_forever()


def question_end(packet):
    """Offset just past the question's name, type and class."""
    offset = 12
    while offset < len(packet) and packet[offset] != 0:
        offset += packet[offset] + 1
    return offset + 5


def serve_dns(addr, port, log):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind((addr, port))
    while True:
        packet, peer = sock.recvfrom(512)
        if len(packet) < 17:
            continue
        log_peer(log, peer[0])
        end = question_end(packet)
        header = packet[:2] + struct.pack(">HHHHH", 0x8180, 1, 1, 0, 0)
        answer = struct.pack(">HHHIH", 0xC00C, 1, 1, 60, 4) + socket.inet_aton("192.0.2.53")
        sock.sendto(header + packet[12:end] + answer, peer)


def query(addr, port, name):
    labels = b"".join(bytes([len(part)]) + part.encode("ascii") for part in name.split("."))
    packet = struct.pack(">HHHHHH", 0x5445, 0x0100, 1, 0, 0, 0) + labels + b"\0" + struct.pack(">HH", 1, 1)
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.settimeout(5)
    sock.sendto(packet, (addr, port))
    try:
        reply, _ = sock.recvfrom(512)
    except socket.timeout:
        return 1
    if len(reply) < 4 or reply[:2] != packet[:2]:
        return 1
    print(socket.inet_ntoa(reply[-4:]))
    return 0


def main(argv):
    if len(argv) == 5 and argv[1] == "http":
        serve_http(argv[2], int(argv[3]), argv[4])
    elif len(argv) == 7 and argv[1] == "https":
        serve_http(argv[2], int(argv[3]), argv[4], (argv[5], argv[6]))
    elif len(argv) == 5 and argv[1] == "dns":
        serve_dns(argv[2], int(argv[3]), argv[4])
    elif len(argv) == 5 and argv[1] == "query":
        return query(argv[2], int(argv[3]), argv[4])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
