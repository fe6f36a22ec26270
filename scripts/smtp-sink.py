#!/usr/bin/python3
"""A local SMTP server for tests: every accepted message becomes one file.

    smtp-sink.py --dir DIR [--port N] [--user NAME --password SECRET]

Prints "listening on 127.0.0.1:PORT" once it accepts connections (port 0 picks
a free one). Each message lands in DIR as NNNN-<recipient>.eml (written under a
temporary name, then renamed), headed by X-Envelope-From and X-Envelope-To.
A recipient whose name starts with "reject" is refused for good (550);
"flakyN" is refused for the time being (451) N times, then accepted. Every
RCPT it sees is appended to DIR/rcpt.log, so tests can count attempts. With
--user, clients must log in (PLAIN or LOGIN, allowed without TLS here).
"""
import argparse
import asyncio
import os
import re
import signal

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Sink:
    def __init__(self, folder):
        self.folder = folder
        self.sequence = 0
        self.refused = {}

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        with open(os.path.join(self.folder, "rcpt.log"), "a", encoding="utf-8") as log:
            log.write(address + "\n")
        local = address.split("@")[0]
        if local.startswith("reject"):
            return "550 5.1.1 mailbox unavailable"
        flaky = re.match(r"flaky(\d+)", local)
        if flaky:
            seen = self.refused.get(address, 0)
            if seen < int(flaky.group(1)):
                self.refused[address] = seen + 1
                return "451 4.3.0 try again later"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.sequence += 1
        recipient = re.sub(r"[^A-Za-z0-9@._+-]", "_", envelope.rcpt_tos[0])
        name = "%04d-%s.eml" % (self.sequence, recipient)
        head = "X-Envelope-From: %s\r\nX-Envelope-To: %s\r\n" % (
            envelope.mail_from,
            ", ".join(envelope.rcpt_tos),
        )
        temporary = os.path.join(self.folder, ".incoming-%d" % self.sequence)
        with open(temporary, "wb") as out:
            out.write(head.encode() + envelope.original_content)
        os.rename(temporary, os.path.join(self.folder, name))
        return "250 2.0.0 accepted"


def authenticator_for(user, password):
    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (
            isinstance(auth_data, LoginPassword)
            and auth_data.login.decode() == user
            and auth_data.password.decode() == password
        )
        return AuthResult(success=ok)

    return authenticate


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--user")
    parser.add_argument("--password")
    args = parser.parse_args()
    os.makedirs(args.dir, exist_ok=True)
    sink = Sink(args.dir)
    options = {}
    if args.user:
        options = dict(
            authenticator=authenticator_for(args.user, args.password or ""),
            auth_required=True,
            auth_require_tls=False,
        )
    loop = asyncio.get_running_loop()
    server = await loop.create_server(
        lambda: SMTP(sink, hostname="sink.localhost", **options), "127.0.0.1", args.port
    )
    port = server.sockets[0].getsockname()[1]
    print("listening on 127.0.0.1:%d" % port, flush=True)
    stop = loop.create_future()
    for sig in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(sig, stop.set_result, None)
    await stop
    server.close()


if __name__ == "__main__":
    asyncio.run(main())
