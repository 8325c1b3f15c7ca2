"""A web terminal on the loopback interface, as a user runs one: a page whose front end sends the keys
typed into it over a WebSocket to a real pseudo-terminal that runs cat, whose master this server holds, not
the browser, and shows what comes back. Like xterm.js, the front end takes the keys in a hidden text area
and sends Ctrl+C as the interrupt character (Debian's libjs-xterm ships only a stub that a page cannot
load). The page shows the text given on its first line and names itself "web terminal ready" once
attached. Writes "ready <port> <cat's pid>" to the status file given, then everything the browser sent the
terminal as it comes. Run with Debian's /usr/bin/python3."""
import base64
import hashlib
import os
import pty
import signal
import socket
import struct
import sys
import threading

PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>web terminal</title></head>
<body style="margin:0;background:#000;color:#fff"><pre id="screen" style="font:16px monospace;margin:4px"></pre>
<textarea id="keys" autocomplete="off" spellcheck="false"
 style="position:absolute;left:-9999px;top:0;width:0;height:0;opacity:0"></textarea><script>
const view = document.getElementById('screen');
const keys = document.getElementById('keys');
const ws = new WebSocket('ws://' + location.host + '/pty');
ws.binaryType = 'arraybuffer';
const decoder = new TextDecoder();
ws.onmessage = (event) => {
  view.textContent += decoder.decode(event.data).replace(/\\r/g, '');
  setTimeout(() => { document.title = 'web terminal ready'; }, 300);
};
keys.addEventListener('keydown', (event) => {
  let data = null;
  if (event.ctrlKey && !event.altKey && event.key.length === 1)
    data = String.fromCharCode(event.key.toUpperCase().charCodeAt(0) & 31);
  else if (event.key === 'Enter') data = '\\r';
  else if (event.key === 'Backspace') data = '\\x7f';
  if (data !== null) { ws.send(data); event.preventDefault(); }
});
keys.addEventListener('input', () => { if (keys.value) ws.send(keys.value); keys.value = ''; });
document.body.addEventListener('mousedown', () => setTimeout(() => keys.focus(), 0));
keys.focus();
</script></body></html>"""


def respond(conn, status, body, kind="text/html; charset=utf-8"):
    conn.sendall(b"HTTP/1.1 %s\r\nContent-Type: %s\r\nContent-Length: %d\r\nConnection: close\r\n\r\n"
                 % (status.encode(), kind.encode(), len(body)) + body)


def frame(payload):
    header = bytearray([0x82])
    if len(payload) < 126:
        header.append(len(payload))
    elif len(payload) < 65536:
        header += bytes([126]) + struct.pack(">H", len(payload))
    else:
        header += bytes([127]) + struct.pack(">Q", len(payload))
    return bytes(header) + payload


def read_exactly(conn, count):
    data = b""
    while len(data) < count:
        part = conn.recv(count - len(data))
        if not part:
            raise EOFError
        data += part
    return data


def read_frame(conn):
    first, second = read_exactly(conn, 2)
    length = second & 0x7F
    if length == 126:
        length = struct.unpack(">H", read_exactly(conn, 2))[0]
    elif length == 127:
        length = struct.unpack(">Q", read_exactly(conn, 8))[0]
    mask = read_exactly(conn, 4) if second & 0x80 else b"\0\0\0\0"
    data = read_exactly(conn, length)
    return first & 0x0F, bytes(b ^ mask[i % 4] for i, b in enumerate(data))


def terminal(conn, request, status, text):
    key = [line.split(":", 1)[1].strip() for line in request.split("\r\n") if line.lower().startswith("sec-websocket-key:")][0]
    accept = base64.b64encode(hashlib.sha1((key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11").encode()).digest())
    conn.sendall(b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                 b"Sec-WebSocket-Accept: " + accept + b"\r\n\r\n")
    pid, master = pty.fork()
    if pid == 0:
        # As a login shell would have it, whatever this server was started with.
        signal.signal(signal.SIGINT, signal.SIG_DFL)
        os.execvp("cat", ["cat"])
    with open(status, "w") as out:
        out.write("ready %d %d\n" % (conn.getsockname()[1], pid))
    conn.sendall(frame((text + "\r\n").encode()))

    def from_terminal():
        while True:
            try:
                data = os.read(master, 4096)
            except OSError:
                return
            if not data:
                return
            conn.sendall(frame(data))

    threading.Thread(target=from_terminal, daemon=True).start()
    while True:
        try:
            opcode, data = read_frame(conn)
        except (EOFError, OSError):
            break
        if opcode == 8:
            break
        if opcode in (1, 2):
            with open(status, "a") as out:
                out.write(data.decode("utf-8", "replace"))
            os.write(master, data)
    os.kill(pid, 9)


def main():
    status, text = sys.argv[1], sys.argv[2]
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(8)
    with open(status + ".port", "w") as out:
        out.write("%d\n" % server.getsockname()[1])
    while True:
        conn, _ = server.accept()
        request = b""
        while b"\r\n\r\n" not in request:
            part = conn.recv(4096)
            if not part:
                break
            request += part
        request = request.decode("latin-1")
        path = request.split(" ")[1] if " " in request else "/"
        if path == "/pty":
            threading.Thread(target=terminal, args=(conn, request, status, text), daemon=True).start()
            continue
        if path == "/":
            respond(conn, "200 OK", PAGE.encode())
        else:
            respond(conn, "404 Not Found", b"")
        conn.close()


if __name__ == "__main__":
    main()
