#!/usr/bin/python3
"""Prepares and inspects the test mailbox over plain IMAP on 127.0.0.1, independently of curl.
  imap_tool.py PORT USER PASSWORD_FILE create FOLDER
  imap_tool.py PORT USER PASSWORD_FILE append FOLDER MESSAGE_FILE seen|unseen   -> prints the new UID
  imap_tool.py PORT USER PASSWORD_FILE flags FOLDER UID                         -> prints the flags"""

import imaplib
import re
import sys


def quoted(name):
    return '"' + name.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main(argv):
    port, user, password_file, command, folder = argv[1:6]
    with open(password_file, "r", encoding="utf-8") as source:
        password = source.read()
    imap = imaplib.IMAP4("127.0.0.1", int(port))
    imap.login(user, password)
    if command == "create":
        status, data = imap.create(quoted(folder))
        if status != "OK":
            raise SystemExit("create failed: %r" % data)
    elif command == "append":
        with open(argv[6], "rb") as source:
            message = source.read()
        flags = "(\\Seen)" if argv[7] == "seen" else "()"
        status, data = imap.append(quoted(folder), flags, None, message)
        if status != "OK":
            raise SystemExit("append failed: %r" % data)
        match = re.search(rb"APPENDUID \d+ (\d+)", data[0])
        print(match.group(1).decode())
    elif command == "flags":
        status, data = imap.select(quoted(folder), readonly=True)
        if status != "OK":
            raise SystemExit("select failed: %r" % data)
        status, data = imap.uid("FETCH", argv[6], "(FLAGS)")
        if status != "OK" or not data or data[0] is None:
            raise SystemExit("fetch failed: %r" % data)
        match = re.search(rb"FLAGS \(([^)]*)\)", data[0])
        print(match.group(1).decode())
    imap.logout()


if __name__ == "__main__":
    main(sys.argv)
