#!/usr/bin/env python3
"""Plays one or more temperature sensors against Mehlora's sensor server.

Each reading is sent as one UTF-8 message "login#<type>#<name>#<value>#<firmware>"; the reply
(UTF-16LE, "OK" or a firmware address) is printed. Only the Python standard library is used.

Examples:
  tools/sensor_simulator.py --port 5000 --name "Kühlraum 1" 4.5
  tools/sensor_simulator.py --port 5000 --name Froster --count 10 --interval 2 --random -20 -16
  tools/sensor_simulator.py --port 5000 --name Ofen --type Ofenfühler --firmware 1.2 --ende 230
"""
import argparse
import random
import socket
import sys
import time


def reading_message(args, value):
    fields = ["login", args.type, args.name, f"{value:.1f}", args.firmware]
    if args.ende:
        fields.append("ende")
    return "#".join(fields).encode("utf-8")


def receive_reply(sock, timeout):
    """Collects reply bytes until the server is quiet for a moment; empty when nothing came."""
    sock.settimeout(timeout)
    data = b""
    try:
        while True:
            chunk = sock.recv(4096)
            if not chunk:
                break
            data += chunk
            sock.settimeout(0.2)
    except socket.timeout:
        pass
    return data.decode("utf-16-le", errors="replace")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("values", nargs="*", type=float, help="readings to send, in order (default 4.5)")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=80, help='the "Server Port" setting (default 80)')
    parser.add_argument("--name", default="Kuehlraum 1", help="device name (field 3)")
    parser.add_argument("--type", default="Thermometer", help="device type (field 2)")
    parser.add_argument("--firmware", default="1.0", help="firmware version of the device (field 5)")
    parser.add_argument("--count", type=int, default=0, help="send this many readings (repeats the values)")
    parser.add_argument("--interval", type=float, default=1.0, help="seconds between readings")
    parser.add_argument("--random", nargs=2, type=float, metavar=("LOW", "HIGH"),
                        help="random readings between LOW and HIGH instead of the values")
    parser.add_argument("--ende", action="store_true", help='end each message with "ende" (server closes)')
    parser.add_argument("--timeout", type=float, default=120.0,
                        help="seconds to wait for a reply (an open question on screen delays it)")
    args = parser.parse_args()

    values = args.values or [4.5]
    count = args.count or (len(values) if not args.random else 1)
    sock = None
    for i in range(count):
        value = random.uniform(*args.random) if args.random else values[i % len(values)]
        if sock is None:
            sock = socket.create_connection((args.host, args.port), timeout=10)
        sock.sendall(reading_message(args, value))
        reply = receive_reply(sock, args.timeout)
        print(f"{args.name}: {value:.1f} -> {reply if reply else '(keine Antwort)'}", flush=True)
        if args.ende:
            sock.close()
            sock = None
        if i + 1 < count:
            time.sleep(args.interval)
    if sock is not None:
        sock.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
