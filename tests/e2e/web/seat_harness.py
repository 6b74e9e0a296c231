"""What the remote seat's end-to-end tests and its bench share: a run of dsa98 with --serve, HTTP
and a small WebSocket client on the loopback, PNG pictures read back, and headless Chromium.

Every connection goes to 127.0.0.1 or ::1. Every wait is bounded."""

import base64
import hashlib
import http.client
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import tempfile
import threading
import time
import zlib

SOURCE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.normpath(os.path.join(SOURCE, "..", "..", "..", "examples"))

# Every carrier on its row, the noise without spread: every sweep of a plan is the same, so
# that two runs show the same screen whenever they have swept.
STEADY_SCENE = "seed 3\nnoise -70 0\ncarrier 100.0 -20\ncarrier 104.0 -45\n"


class Run:
    """dsa98 in a work folder of its own (with the shipped BASE.DAT), its stderr read as it comes."""

    def __init__(self, binary, args, workdir=None, scene=STEADY_SCENE, stdin=None):
        self.workdir = workdir or tempfile.mkdtemp(prefix="dsa98-seat-")
        shutil.copy(os.path.join(EXAMPLES, "BASE.DAT"), self.workdir)
        if scene is not None:
            with open(os.path.join(self.workdir, "steady.scene"), "w") as out:
                out.write(scene)
            args = ["--scene", os.path.join(self.workdir, "steady.scene")] + list(args)
        self.stderr_lines = []
        self._lock = threading.Lock()
        self.process = subprocess.Popen([binary, "--workdir", self.workdir] + list(args),
                                        stdin=subprocess.PIPE if stdin is not None else subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=self.workdir)
        if stdin is not None:
            self.process.stdin.write(stdin.encode())
            self.process.stdin.close()
        self.stdout = b""
        threading.Thread(target=self._read_stderr, daemon=True).start()
        threading.Thread(target=self._read_stdout, daemon=True).start()
        self.url = None
        self.port = None
        self.token = None

    def _read_stderr(self):
        for line in self.process.stderr:
            with self._lock:
                self.stderr_lines.append(line.decode("utf-8", "replace").rstrip("\n"))

    def _read_stdout(self):
        self.stdout = self.process.stdout.read()

    def stderr(self):
        with self._lock:
            return "\n".join(self.stderr_lines)

    def wait_for_server(self, within=20):
        """The address the server tells on stderr (and the token, when it prints one)."""
        deadline = time.monotonic() + within
        while time.monotonic() < deadline:
            text = self.stderr()
            found = re.search(r"serving (https?)://(\[[^\]]+\]|[\d.]+):(\d+)/", text)
            if found:
                token = re.search(r"access token ([0-9a-f]{32})", text)
                self.token = token.group(1) if token else None
                self.port = int(found.group(3))
                self.url = f"{found.group(1)}://127.0.0.1:{self.port}/"
                return self
            if self.process.poll() is not None:
                raise AssertionError(f"dsa98 ended with {self.process.returncode}: {text}")
            time.sleep(0.02)
        raise AssertionError("dsa98 did not say where it serves: " + self.stderr())

    def wait(self, within=30):
        try:
            return self.process.wait(timeout=within)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise AssertionError(f"dsa98 did not end within {within} s: {self.stderr()}")

    def kill(self):
        """Ends the run if it still goes, and takes its work folder away."""
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for stream in (self.process.stdout, self.process.stderr):
            try:
                stream.close()
            except (OSError, ValueError):
                pass
        shutil.rmtree(self.workdir, ignore_errors=True)

    def file(self, name):
        with open(os.path.join(self.workdir, name), "rb") as f:
            return f.read()


def request(port, method, path, body=None, headers=None, host="127.0.0.1", timeout=10):
    connection = http.client.HTTPConnection(host, port, timeout=timeout)
    try:
        connection.request(method, path, body=body, headers=headers or {})
        answer = connection.getresponse()
        return answer.status, dict(answer.getheaders()), answer.read()
    finally:
        connection.close()


def get_json(port, path, headers=None):
    status, _, body = request(port, "GET", path, headers=headers)
    assert status == 200, (path, status, body)
    return json.loads(body)


def wait_until(condition, within=20, what="the condition"):
    deadline = time.monotonic() + within
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError(f"{what} did not come within {within} s")


class WebSocket:
    """Just enough of RFC 6455 for the tests: the handshake, messages in and out, raw frames."""

    def __init__(self, port, path, headers=None, host="127.0.0.1", timeout=10):
        self.sock = socket.create_connection((host, port), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        lines = [f"GET {path} HTTP/1.1", f"Host: 127.0.0.1:{port}", "Upgrade: websocket", "Connection: Upgrade",
                 f"Sec-WebSocket-Key: {key}", "Sec-WebSocket-Version: 13"]
        lines += [f"{name}: {value}" for name, value in (headers or {}).items()]
        self.sock.sendall(("\r\n".join(lines) + "\r\n\r\n").encode())
        answer = b""
        while b"\r\n\r\n" not in answer:
            chunk = self.sock.recv(4096)
            if not chunk:
                break
            answer += chunk
        head, _, self.buffer = answer.partition(b"\r\n\r\n")
        self.status = int(head.split(b" ")[1]) if head.startswith(b"HTTP/1.1 ") else 0
        accept = base64.b64encode(hashlib.sha1((key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11").encode()).digest())
        self.open = self.status == 101 and accept in head

    def _take(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise ConnectionError("closed")
            self.buffer += chunk
        data, self.buffer = self.buffer[:n], self.buffer[n:]
        return data

    def recv(self):
        """(opcode, payload) of the next whole message; pings are answered."""
        message, opcode = b"", None
        while True:
            first, second = self._take(2)
            length = second & 0x7F
            if length == 126:
                length = struct.unpack(">H", self._take(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", self._take(8))[0]
            payload = self._take(length)
            op = first & 0x0F
            if op == 9:
                self.send_frame(10, payload)
                continue
            if op == 8:
                return 8, payload
            if op != 0:
                opcode = op
            message += payload
            if first & 0x80:
                return opcode, message

    def send_frame(self, opcode, payload, fin=True, mask=True):
        header = bytes([(0x80 if fin else 0) | opcode])
        length = len(payload)
        bit = 0x80 if mask else 0
        if length < 126:
            header += bytes([bit | length])
        elif length < 65536:
            header += bytes([bit | 126]) + struct.pack(">H", length)
        else:
            header += bytes([bit | 127]) + struct.pack(">Q", length)
        if mask:
            key = os.urandom(4)
            payload = bytes(b ^ key[i % 4] for i, b in enumerate(payload))
            header += key
        self.sock.sendall(header + payload)

    def send_json(self, message):
        self.send_frame(1, json.dumps(message).encode())

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass


class FramePlanes:
    """The seat's pictures as the page keeps them: the screen's colour numbers and the layer."""

    def __init__(self):
        self.screen = bytearray(640 * 400)
        self.layer = bytearray(640 * 400 * 4)
        self.version = 0
        self.bytes = 0

    def apply(self, message):
        self.bytes += len(message)
        kind, flags, height, version = struct.unpack("<BBHI", message[:8])
        assert kind == 1
        if len(self.layer) != 640 * height * 4:
            self.layer = bytearray(640 * height * 4)
        body = zlib.decompress(message[8:])
        at = 0
        while at + 5 <= len(body):
            plane, first, rows = struct.unpack("<BHH", body[at:at + 5])
            at += 5
            width = 640 if plane == 0 else 640 * 4
            target = self.screen if plane == 0 else self.layer
            target[first * width:(first + rows) * width] = body[at:at + rows * width]
            at += rows * width
        self.version = version

    def screen_rgb(self):
        out = bytearray(640 * 400 * 3)
        for i, colour in enumerate(self.screen):
            out[i * 3] = 255 if colour & 2 else 0
            out[i * 3 + 1] = 255 if colour & 4 else 0
            out[i * 3 + 2] = 255 if colour & 1 else 0
        return bytes(out)


def png_rgb(data):
    """(width, height, RGB bytes) of an 8-bit RGB PNG without interlace, as libpng writes them."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunk = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunk)
            assert depth == 8 and colour == 2 and interlace == 0
        elif kind == b"IDAT":
            idat += chunk
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3
    out = bytearray(height * stride)
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - 3] if x >= 3 else 0
            up = previous[x]
            corner = previous[x - 3] if x >= 3 else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        out[y * stride:(y + 1) * stride] = line
        previous = line
    return width, height, bytes(out)


def chromium(window="1400,1000"):
    """Headless Chromium driven through chromedriver, with a profile of its own."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    binary = shutil.which("chromium")
    driver_binary = shutil.which("chromedriver")
    if not binary or not driver_binary:
        raise AssertionError("chromium and chromedriver are needed (scripts/setup.sh installs them)")
    options = webdriver.ChromeOptions()
    options.binary_location = binary
    profile = tempfile.mkdtemp(prefix="dsa98-chromium-")
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
                 f"--window-size={window}", "--force-device-scale-factor=1"):
        options.add_argument(flag)
    # Chromium's sandbox cannot start as root; as anyone else it stays on.
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    driver = webdriver.Chrome(service=Service(driver_binary), options=options)
    driver.dsa98_profile = profile
    return driver


def quit_browser(driver):
    try:
        driver.quit()
    finally:
        shutil.rmtree(getattr(driver, "dsa98_profile", ""), ignore_errors=True)


def canvas_rgba(driver, canvas_id):
    """The canvas's pixels as the page drew them (RGBA)."""
    data = driver.execute_script(
        "const c = document.getElementById(arguments[0]);"
        "const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;"
        "let s = ''; for (let i = 0; i < d.length; i += 32768) s += String.fromCharCode.apply(null, d.subarray(i, i + 32768));"
        "return [c.width, c.height, btoa(s)];", canvas_id)
    return data[0], data[1], base64.b64decode(data[2])


def rgb_of_rgba(rgba):
    return bytes(b for i, b in enumerate(rgba) if i % 4 != 3)
