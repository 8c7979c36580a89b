#!/usr/bin/python3
"""Python's email package as the reference reader and writer for the mail message tests.
  email_tool.py read FILE     -> JSON of the message as Python reads it: subject, from, to, date (ISO,
                                 UTC), text (first text/plain body), html, attachments [{name, base64}]
  email_tool.py make FOLDER   -> writes NAME.eml for each case and prints a JSON list of
                                 {name, subject, from, date, text, html} as this system should read them"""

import base64
import datetime
import json
import os
import sys
from email import policy
from email.message import EmailMessage
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText
from email.parser import BytesParser
from email.utils import format_datetime, parsedate_to_datetime


def iso_utc(value):
    if value is None:
        return None
    moment = parsedate_to_datetime(value).astimezone(datetime.timezone.utc)
    return moment.strftime("%Y-%m-%dT%H:%M:%S") + ".%03d0000+00:00" % (moment.microsecond // 1000)


def read(path):
    with open(path, "rb") as source:
        message = BytesParser(policy=policy.default).parse(source)
    plain = message.get_body(preferencelist=("plain",))
    html = message.get_body(preferencelist=("html",))
    attachments = []
    for part in message.iter_attachments():
        attachments.append({
            "name": part.get_filename(),
            "type": part.get_content_type(),
            "base64": base64.b64encode(part.get_payload(decode=True)).decode(),
        })
    print(json.dumps({
        "subject": str(message["subject"] or ""),
        "from": str(message["from"] or ""),
        "to": [str(address) for address in message["to"].addresses] if message["to"] else [],
        "date": iso_utc(message["date"]),
        "messageID": str(message["message-id"] or ""),
        "defects": len(message.defects),
        "text": plain.get_content() if plain is not None else None,
        "html": html.get_content() if html is not None else None,
        "attachments": attachments,
    }))


def common(message, subject, sender, when):
    message["Subject"] = subject
    message["From"] = sender
    message["To"] = "reader@example.org"
    message["Date"] = format_datetime(when)


def make(folder):
    zone = datetime.timezone(datetime.timedelta(hours=1))
    when = datetime.datetime(2026, 3, 2, 10, 0, 0, tzinfo=zone)
    cases = []

    def add(name, message, text, html):
        data = message.as_bytes(policy=policy.SMTP) if isinstance(message, EmailMessage) else message.as_bytes()
        with open(os.path.join(folder, name + ".eml"), "wb") as out:
            out.write(data)
        parsed = BytesParser(policy=policy.default).parsebytes(data)
        cases.append({
            "name": name,
            "subject": str(parsed["subject"] or ""),
            "from": str(parsed["from"] or ""),
            "date": iso_utc(parsed["date"]),
            "text": text,
            "html": html,
        })

    message = EmailMessage()
    common(message, "Plain ASCII", "Ann <ann@example.org>", when)
    message.set_content("Hello\nWorld\n")
    add("Plain", message, "Hello\nWorld", "")

    message = EmailMessage()
    common(message, "Grüße aus Köln ☕", "Jürgen Müller <j@example.org>", when)
    message.set_content("Grüße, café ☕ — naïve\n")
    add("UTF8Body", message, "Grüße, café ☕ — naïve", "")

    message = EmailMessage()
    common(message, "Latin one", "ann@example.org", when)
    message.set_content("Grüße = Größe\n" + "x" * 90 + "\n", charset="iso-8859-1", cte="quoted-printable")
    add("Latin1QuotedPrintable", message, "Grüße = Größe\n" + "x" * 90, "")

    message = EmailMessage()
    common(message, "Привет из Москвы", "Иван <ivan@example.org>", when)
    message.set_content("Привет, мир\n", charset="koi8-r", cte="base64")
    add("KOI8Base64", message, "Привет, мир", "")

    message = MIMEText("日本語のテキスト", "plain", "iso-2022-jp")
    common(message, "Japanese", "ann@example.org", when)
    add("ISO2022JP", message, "日本語のテキスト", "")

    message = EmailMessage()
    common(message, "Alternative", "ann@example.org", when)
    message.set_content("Plain version\n")
    message.add_alternative("<p>HTML version é</p>\n", subtype="html")
    add("Alternative", message, "Plain version", "<p>HTML version é</p>")

    message = EmailMessage()
    common(message, "Mixed with attachment", "ann@example.org", when)
    message.set_content("See the file\n")
    message.add_alternative("<b>See the file</b>\n", subtype="html")
    message.add_attachment(b"%PDF-1.4 fake\x00\xff", maintype="application", subtype="pdf", filename="a.pdf")
    message.add_attachment("not the body\n", filename="notes.txt")
    add("MixedNestedAlternative", message, "See the file", "<b>See the file</b>")

    message = EmailMessage()
    common(message, "Only HTML", "ann@example.org", when)
    message.set_content("<h1>Title</h1>\n", subtype="html")
    add("HTMLOnly", message, "", "<h1>Title</h1>")

    message = MIMEMultipart("alternative")
    common(message, "Legacy " + "long subject words " * 6 + "ü", "ann@example.org", when)
    message.attach(MIMEText("legacy plain ü", "plain", "utf-8"))
    message.attach(MIMEText("<i>legacy html ü</i>", "html", "utf-8"))
    add("LegacyMultipartFoldedSubject", message, "legacy plain ü", "<i>legacy html ü</i>")

    print(json.dumps(cases))


if __name__ == "__main__":
    if sys.argv[1] == "read":
        read(sys.argv[2])
    else:
        make(sys.argv[2])
