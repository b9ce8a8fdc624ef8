#!/usr/bin/python3
"""Runs the sharing servers of Mehlora on this computer, for trying "Teilen" out.

Starts a main and a backup FTP server (pyftpdlib, Debian package python3-pyftpdlib) and an HTTP
server over the main server's folder, all on free ports of 127.0.0.1, and writes a matching
"Verbindungen.ini" (owner-only, fresh passwords on every start) into the program folder of the
run command. The servers run until Ctrl+C. What was uploaded stays in build-run/sharing/.

Example:
  /usr/bin/python3 tools/sharing_peers.py            # program folder build-run/program
  /usr/bin/python3 tools/sharing_peers.py --program /path/to/program/folder
"""
import argparse
import os
import pathlib
import secrets
import signal
import socket
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
PYTHON = "/usr/bin/python3"  # Debian's interpreter, which has the FTP server module

STYLE = """body { font-family: sans-serif; }
.container { max-width: 700px; margin: auto; background: white; padding: 1em; }
.autor { color: #777; }
table { border-collapse: collapse; }
th, td { border: 1px solid #ccc; padding: 0.2em 0.6em; text-align: left; }
"""

BUTTON = """<svg xmlns="http://www.w3.org/2000/svg" width="160" height="40">
<rect width="160" height="40" rx="8" fill="#ff4040"/>
<text x="80" y="26" font-family="sans-serif" font-size="16" fill="white" text-anchor="middle">Download</text>
</svg>
"""


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for(port):
    deadline = time.time() + 15
    while time.time() < deadline:
        with socket.socket() as s:
            if s.connect_ex(("127.0.0.1", port)) == 0:
                return
        time.sleep(0.1)
    sys.exit(f"server on port {port} did not start")


def settings_file(values):
    """The settings store's syntax: a byte-order mark, "[section]", key:="value"; per line."""
    lines = ["[Teilen]"] + [f'{key}:="{value}";' for key, value in sorted(values.items())]
    return "\ufeff" + "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", default=str(ROOT / "build-run" / "program"),
                        help="program folder that gets Verbindungen.ini")
    parser.add_argument("--data", default=str(ROOT / "build-run" / "sharing"),
                        help="folder of the servers' files")
    args = parser.parse_args()

    data = pathlib.Path(args.data)
    main_root, backup_root = data / "main", data / "backup"
    site = main_root / "WordPress_01" / "Rezepte"
    for folder in (main_root / "Rezepte", backup_root, site):
        folder.mkdir(parents=True, exist_ok=True)
    (site / "rezepte.css").write_text(STYLE)
    (site / "download.svg").write_text(BUTTON)

    ports = {name: free_port() for name in ("main", "backup", "http")}
    accounts = {"main": ("haupt", secrets.token_urlsafe(8)), "backup": ("sicher", secrets.token_urlsafe(8))}
    processes = []
    for name, root in (("main", main_root), ("backup", backup_root)):
        user, password = accounts[name]
        processes.append(subprocess.Popen(
            [PYTHON, "-m", "pyftpdlib", "-i", "127.0.0.1", "-p", str(ports[name]), "-w", "-d", str(root),
             "-u", user, "-P", password], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    processes.append(subprocess.Popen(
        [PYTHON, "-m", "http.server", "--bind", "127.0.0.1", str(ports["http"]), "--directory", str(main_root)],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    for port in ports.values():
        wait_for(port)

    http = f"http://127.0.0.1:{ports['http']}"
    values = {
        "FTP Server": f"127.0.0.1:{ports['main']}",
        "FTP Benutzer": accounts["main"][0],
        "FTP Passwort": accounts["main"][1],
        "Sicherung FTP Server": f"127.0.0.1:{ports['backup']}",
        "Sicherung FTP Benutzer": accounts["backup"][0],
        "Sicherung FTP Passwort": accounts["backup"][1],
        "Listen Adresse": f"{http}/Rezepte",
        "Seiten Adresse": f"{http}/WordPress_01",
        "Download Bild": f"{http}/WordPress_01/Rezepte/download.svg",
    }
    program = pathlib.Path(args.program)
    program.mkdir(parents=True, exist_ok=True)
    target = program / "Verbindungen.ini"
    # Owner-only from the first byte: the file holds the passwords.
    handle = os.open(target, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    os.fchmod(handle, 0o600)
    with os.fdopen(handle, "w", encoding="utf-8") as file:
        file.write(settings_file(values))

    print(f"Sharing servers are running; {target} points to them.")
    print(f"Pages:        {http}/WordPress_01/Rezepte/<uploader>/<recipe>.html")
    print(f"Shared list:  {http}/Rezepte/rezeptliste.txt")
    print("Ctrl+C stops them.")

    def stop(signum, frame):
        raise KeyboardInterrupt

    signal.signal(signal.SIGINT, stop)
    signal.signal(signal.SIGTERM, stop)
    try:
        signal.pause()
    except KeyboardInterrupt:
        pass
    finally:
        for process in processes:
            process.terminate()
        for process in processes:
            process.wait(timeout=5)


if __name__ == "__main__":
    main()
