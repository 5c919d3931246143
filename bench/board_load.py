#!/usr/bin/env python3
"""Load on a best-scores board on 127.0.0.1, against SQLite and PostgreSQL.

    bench/board_load.py [--build build] [--run FILE] [--runs N] [--seconds S]

For each database: starts ferrow-board (PostgreSQL: a throwaway cluster in a
temporary folder, as an ordinary user), then
  1. submits N copies of the run and waits until all are verified: runs
     verified per second of wall time, and per CPU second of the verifiers
     (the board's reaped children), which is runs per second per core;
  2. submits as many again and, while they are being verified, asks
     GET /api/top?limit=10 from 4 clients for S seconds: requests per second
     and the 50th and 99th percentile latency;
  3. holds --idle connections that send nothing and --slow ones that send a
     header a byte a second, from 127.0.0.2 and up (each reopened when the
     board closes it), and measures 2. again with them held;
  4. reads the board's resident memory (VmRSS) and its peak (VmHWM).
The run defaults to the five-minute run of ferrow_replay_maker minutes.
"""
import argparse
import http.client
import json
import os
import pwd
import resource
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def request(port, method, path, body=None):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    connection.request(method, path, body=body)
    answer = connection.getresponse()
    data = answer.read()
    connection.close()
    return answer.status, data


def clock_ticks(pid):
    """CPU of the process itself and of its reaped children, in seconds."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    hz = os.sysconf("SC_CLK_TCK")
    own = (int(fields[11]) + int(fields[12])) / hz
    children = (int(fields[13]) + int(fields[14])) / hz
    return own, children


def memory_kib(pid, field="VmHWM"):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def peak_memory_kib(pid):
    return memory_kib(pid)


class HeldConnections:
    """Idle and slow clients of many 127.0.0.x addresses, kept open."""

    def __init__(self, port, idle, slow):
        self.port = port
        self.sockets = {}
        self.stop = False
        count = 0
        for kind, number in (("idle", idle), ("slow", slow)):
            for _ in range(number):
                self.sockets[count] = (kind, self.open(count, kind))
                count += 1
        self.thread = threading.Thread(target=self.keep)
        self.thread.start()

    def open(self, index, kind):
        connection = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        connection.bind((f"127.0.0.{2 + index % 250}", 0))
        connection.connect(("127.0.0.1", self.port))
        connection.setblocking(False)
        if kind == "slow":
            connection.send(b"GET /api/top HTTP/1.1\r\n")
        return connection

    def keep(self):
        last_trickle = 0
        while not self.stop:
            by_fd = {entry[1].fileno(): index for index, entry in self.sockets.items()}
            watch = select.poll()
            for fd in by_fd:
                watch.register(fd, select.POLLIN)
            for fd, _ in watch.poll(250):
                index = by_fd[fd]
                kind, connection = self.sockets[index]
                try:
                    data = connection.recv(4096)
                except OSError:
                    data = b""
                if not data:
                    connection.close()
                    self.sockets[index] = (kind, self.open(index, kind))
            if time.monotonic() - last_trickle >= 1:
                last_trickle = time.monotonic()
                for kind, connection in self.sockets.values():
                    if kind == "slow":
                        try:
                            connection.send(b"X")
                        except OSError:
                            pass

    def close(self):
        self.stop = True
        self.thread.join()
        for _, connection in self.sockets.values():
            connection.close()


def start_board(build, database, folder):
    log = open(os.path.join(folder, "board.log"), "w")
    board = subprocess.Popen(
        [os.path.join(build, "game", "ferrow-board"), "--port", "0", "--db", database,
         "--per-minute", "1000000", "--frames-per-hour", "1000000000000",
         "--bytes-per-hour", "1000000000000"],
        stdout=subprocess.PIPE, stderr=log, text=True)
    line = board.stdout.readline()
    port = int(line.split("127.0.0.1:")[1].split("/")[0])
    return board, port


def submit_all(port, run, count):
    ids = []
    for i in range(count):
        status, body = request(port, "POST", f"/api/runs?name=load{i}", run)
        assert status == 202, body
        ids.append(json.loads(body)["id"])
    return ids


def wait_verified(port, ids):
    for run_id in ids:
        while True:
            status, body = request(port, "GET", f"/api/runs/{run_id}")
            verdict = json.loads(body)
            if verdict["status"] in ("verified", "rejected"):
                assert verdict["status"] == "verified", verdict
                break
            time.sleep(0.05)


def hammer_top(port, seconds, clients=4):
    latencies = []
    lock = threading.Lock()
    deadline = time.monotonic() + seconds

    def client():
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
        mine = []
        while time.monotonic() < deadline:
            began = time.perf_counter()
            connection.request("GET", "/api/top?limit=10")
            answer = connection.getresponse()
            answer.read()
            mine.append(time.perf_counter() - began)
        connection.close()
        with lock:
            latencies.extend(mine)

    threads = [threading.Thread(target=client) for _ in range(clients)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    latencies.sort()
    return (len(latencies) / seconds, latencies[len(latencies) // 2] * 1000,
            latencies[int(len(latencies) * 0.99)] * 1000)


def verify_rate(port, run, count):
    began = time.monotonic()
    wait_verified(port, submit_all(port, run, count))
    return count / (time.monotonic() - began)


def measure(build, database, folder, run, count, seconds, idle, slow):
    board, port = start_board(build, database, folder)
    try:
        submit_all(port, run, 1)
        wait_verified(port, [])
        idle_rate, idle_p50, idle_p99 = hammer_top(port, seconds / 2)
        own0, children0 = clock_ticks(board.pid)
        began = time.monotonic()
        ids = submit_all(port, run, count)
        wait_verified(port, ids)
        wall = time.monotonic() - began
        own1, children1 = clock_ticks(board.pid)
        verifier_cpu = children1 - children0
        ids = submit_all(port, run, count * 4)
        rate, p50, p99 = hammer_top(port, seconds)
        wait_verified(port, ids)
        held = HeldConnections(port, idle, slow)
        try:
            time.sleep(1)
            held_rate, held_p50, held_p99 = hammer_top(port, seconds / 2)
            held_verified = verify_rate(port, run, count)
            held_rss = memory_kib(board.pid, "VmRSS") / 1024
        finally:
            held.close()
        return {
            "runs": count,
            "runs per second (wall, all cores)": count / wall,
            "CPU seconds per run (verifier)": verifier_cpu / count,
            "runs per second per core": count / verifier_cpu if verifier_cpu else float("inf"),
            "board's own CPU seconds per run": (own1 - own0) / count,
            "GET /api/top per second, idle": idle_rate,
            "GET /api/top p99 ms, idle": idle_p99,
            "GET /api/top per second under load": rate,
            "GET /api/top p50 ms": p50,
            "GET /api/top p99 ms": p99,
            f"with {idle} idle + {slow} slow held:": 0,
            "  GET /api/top per second": held_rate,
            "  GET /api/top p50 ms": held_p50,
            "  GET /api/top p99 ms": held_p99,
            "  runs verified per second": held_verified,
            "  board memory (RSS) MiB": held_rss,
            "board peak memory MiB": peak_memory_kib(board.pid) / 1024,
        }
    finally:
        board.kill()
        board.wait()


class PostgresCluster:
    """initdb and pg_ctl in a temporary folder, as nobody when run as root."""

    def __init__(self, folder):
        versions = sorted(os.listdir("/usr/lib/postgresql"))
        self.bin = f"/usr/lib/postgresql/{versions[-1]}/bin"
        self.folder = folder
        self.data = os.path.join(folder, "data")
        if os.getuid() == 0:
            nobody = pwd.getpwnam("nobody")
            os.chown(folder, nobody.pw_uid, nobody.pw_gid)
        self.run([f"{self.bin}/initdb", "-A", "trust", "-U", "board", "-D", self.data])
        self.run([f"{self.bin}/pg_ctl", "-w", "-D", self.data, "-l", os.path.join(folder, "pg.log"),
                  "-o", f"-c listen_addresses='' -k {folder}", "start"])

    def run(self, command):
        prefix = ["runuser", "-u", "nobody", "--"] if os.getuid() == 0 else []
        subprocess.run(prefix + command, check=True, stdout=subprocess.DEVNULL)

    def url(self):
        return f"postgresql://board@/postgres?host={self.folder}"

    def stop(self):
        self.run([f"{self.bin}/pg_ctl", "-w", "-m", "fast", "-D", self.data, "stop"])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--run", default=None)
    parser.add_argument("--runs", type=int, default=6)
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--databases", default="sqlite,postgresql")
    parser.add_argument("--idle", type=int, default=200)
    parser.add_argument("--slow", type=int, default=50)
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    _, most = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (most, most))

    folder = tempfile.mkdtemp(prefix="ferrow-board-load-")
    os.chmod(folder, 0o755)
    try:
        run_file = options.run
        if run_file is None:
            run_file = os.path.join(folder, "minutes-finished.ferrow-replay")
            subprocess.run([os.path.join(build, "shell", "tests", "ferrow_replay_maker"), "minutes",
                            os.path.join(folder, "minutes.ferrow-replay"), run_file],
                           cwd=os.path.join(build, "game"), check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        line = ""
        if os.path.exists(os.path.join(build, "game", "ferrow")):
            line = subprocess.run([os.path.join(build, "game", "ferrow"), "--replay", run_file, "--fast"],
                                  cwd=os.path.join(build, "game"), check=True, capture_output=True,
                                  text=True, env={**os.environ, "FERROW_HEADLESS": "1"}).stdout.strip()
        print(f"run: {run_file}\n  {line}")
        with open(run_file, "rb") as f:
            run = f.read()
        for kind in options.databases.split(","):
            place = tempfile.mkdtemp(dir=folder)
            os.chmod(place, 0o755)
            cluster = None
            if kind == "postgresql":
                cluster = PostgresCluster(place)
                database = cluster.url()
            else:
                database = "sqlite:" + os.path.join(place, "board.sqlite")
            try:
                figures = measure(build, database, place, run, options.runs, options.seconds,
                                  options.idle, options.slow)
            finally:
                if cluster:
                    cluster.stop()
            print(kind)
            for name, value in figures.items():
                print(f"  {name:40} {value:10.3f}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
