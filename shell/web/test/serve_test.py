#!/usr/bin/env python3
"""serve.py listens on 127.0.0.1 only, never on every address of the machine:
started on a free port, its listening sockets as the kernel lists them
(/proc/net/tcp and tcp6) are all on 127.0.0.1, and it answers there.

Usage: serve_test.py   (run by ctest)
"""
import os
import subprocess
import sys
import tempfile
import unittest
import urllib.request

SERVE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "serve.py")
LISTEN = "0A"


def listening_addresses(port):
    """(file, local address in the kernel's hex) of every listening socket on port."""
    found = []
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table) as lines:
                next(lines)
                for line in lines:
                    fields = line.split()
                    address, _, hex_port = fields[1].partition(":")
                    if fields[3] == LISTEN and int(hex_port, 16) == port:
                        found.append((os.path.basename(table), address))
        except FileNotFoundError:
            pass
    return found


class ServeListensOnLoopbackOnly(unittest.TestCase):
    def test_every_listening_socket_is_on_127_0_0_1(self):
        with tempfile.TemporaryDirectory(prefix="ferrow-test-") as page:
            with open(os.path.join(page, "index.html"), "w") as index:
                index.write("<!doctype html><title>page</title>\n")
            server = subprocess.Popen(
                [sys.executable, SERVE, page, "0"],
                stdout=subprocess.PIPE,
                stderr=subprocess.DEVNULL,
                text=True,
                env={**os.environ, "FERROW_SERVE_QUIET": "1"},
            )
            try:
                # "serving FOLDER on http://127.0.0.1:PORT/", printed once it listens.
                line = server.stdout.readline()
                self.assertIn("http://127.0.0.1:", line)
                port = int(line.rsplit(":", 1)[1].strip("/\n"))
                sockets = listening_addresses(port)
                self.assertTrue(sockets, f"nothing listens on port {port}")
                # 127.0.0.1 as the kernel writes it: 4 bytes, little-endian hex.
                self.assertEqual(sockets, [("tcp", "0100007F")])
                with urllib.request.urlopen(f"http://127.0.0.1:{port}/", timeout=10) as answer:
                    self.assertEqual(answer.status, 200)
            finally:
                server.terminate()
                server.wait(timeout=10)
                server.stdout.close()


if __name__ == "__main__":
    unittest.main()
