"""The program a test runs inside a real xterm: prints its text, says where it runs, then records every
byte typed or pasted into the terminal. Ctrl+C kills it, as it would any program that does not catch it.
  terminal_program.py <status file> <text>
The status file gets one line "ready <WINDOWID> <pid>" and then the input as it arrives."""
import os
import sys
import termios
import tty


def main():
    status, text = sys.argv[1], sys.argv[2]
    fd = sys.stdin.fileno()
    attributes = termios.tcgetattr(fd)
    attributes[3] &= ~termios.ECHO
    termios.tcsetattr(fd, termios.TCSANOW, attributes)
    # Byte by byte, but with signals still on: Ctrl+C must interrupt as in any shell command.
    tty.setcbreak(fd)
    sys.stdout.write(text + "\n")
    sys.stdout.flush()
    with open(status, "a") as out:
        out.write("ready %s %d\n" % (os.environ.get("WINDOWID", "0"), os.getpid()))
        out.flush()
        while True:
            data = os.read(fd, 4096)
            if not data:
                return
            out.write(data.decode("utf-8", "replace"))
            out.flush()


if __name__ == "__main__":
    main()
