#!/usr/bin/python3
"""SMTP sink for the mail step tests: listens on 127.0.0.1, optionally with STARTTLS or implicit TLS
and sign-in, and writes every message it accepts into a folder as N.eml plus N.json (envelope, TLS
state and the login used). Prints "port N" once it listens, then serves until it is terminated."""

import argparse
import asyncio
import base64
import json
import os
import signal
import ssl
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Sink:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, str(self.count))
        with open(base + ".eml", "wb") as out:
            out.write(envelope.original_content or envelope.content)
        login = session.auth_data.decode("utf-8", "surrogateescape") if isinstance(
            session.auth_data, (bytes, bytearray)) else session.auth_data
        meta = {
            "mailFrom": envelope.mail_from,
            "recipients": envelope.rcpt_tos,
            "tls": server.transport.get_extra_info("ssl_object") is not None,
            "login": login if session.authenticated else None,
        }
        with open(base + ".json.tmp", "w", encoding="utf-8") as out:
            json.dump(meta, out)
        # The JSON appears last and whole: its presence means the message is complete.
        os.rename(base + ".json.tmp", base + ".json")
        return "250 Message accepted"

    async def auth_XOAUTH2(self, server, args):
        # XOAUTH2: base64 of "user=" name ^A "auth=Bearer " token ^A ^A
        if len(args) > 1:
            raw = base64.b64decode(args[1])
        else:
            raw = await server.challenge_auth("")  # already decoded
            if not isinstance(raw, (bytes, bytearray)):
                return AuthResult(success=False, handled=False)
        fields = dict(part.split(b"=", 1) for part in raw.split(b"\x01") if b"=" in part)
        user = fields.get(b"user", b"").decode("utf-8", "surrogateescape")
        token = fields.get(b"auth", b"").decode("utf-8", "surrogateescape")
        expected = server._sink_oauth
        ok = expected is not None and user == expected[0] and token == "Bearer " + expected[1]
        return AuthResult(success=ok, handled=False, auth_data=("oauth2:" + user) if ok else None)


def main():
    # The sink signs in without TLS on purpose, to test the plain form; its warnings are noise here.
    warnings.simplefilter("ignore")
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--security", choices=["none", "starttls", "ssl"], default="none")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--user")
    parser.add_argument("--password-file")
    parser.add_argument("--oauth-token-file")
    options = parser.parse_args()

    context = None
    if options.security != "none":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(options.cert, options.key)

    password = None
    if options.password_file:
        with open(options.password_file, "rb") as source:
            password = source.read()
    token = None
    if options.oauth_token_file:
        with open(options.oauth_token_file, "r", encoding="utf-8") as source:
            token = source.read()

    def authenticator(server, session, envelope, mechanism, auth_data):
        if not isinstance(auth_data, LoginPassword) or options.user is None or password is None:
            return AuthResult(success=False, handled=False)
        ok = auth_data.login == options.user.encode("utf-8") and auth_data.password == password
        return AuthResult(success=ok, handled=False, auth_data=auth_data.login if ok else None)

    sink = Sink(options.folder)
    signed_in = options.user is not None

    def factory():
        server = SMTP(
            sink,
            hostname="sink.test",
            tls_context=context if options.security == "starttls" else None,
            require_starttls=options.security == "starttls",
            authenticator=authenticator if signed_in else None,
            auth_required=signed_in,
            auth_require_tls=False,
            auth_exclude_mechanism=[] if token is not None else ["XOAUTH2"],
        )
        server._sink_oauth = (options.user, token) if token is not None else None
        return server

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(loop.create_server(
        factory, host="127.0.0.1", port=0, ssl=context if options.security == "ssl" else None))
    port = server.sockets[0].getsockname()[1]
    print("port", port, flush=True)
    loop.add_signal_handler(signal.SIGTERM, loop.stop)
    loop.run_forever()
    server.close()


if __name__ == "__main__":
    sys.exit(main())
