#!/usr/bin/python3
"""Reads an iCalendar file with two independent readers (icalendar and vobject)
and prints, for each, its events as JSON: uid, summary, description,
categories, status, and start/end as UTC instants or all-day dates."""
import json
import sys
from datetime import date, datetime, timezone

import icalendar
import vobject


def when(value):
    if isinstance(value, datetime):
        if value.tzinfo is None:
            raise SystemExit(f"floating time {value!r}: its zone is unknown")
        return value.astimezone(timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
    if isinstance(value, date):
        return value.isoformat()
    raise SystemExit(f"unexpected value {value!r}")


def with_icalendar(text):
    calendar = icalendar.Calendar.from_ical(text)
    events = []
    for event in calendar.walk("VEVENT"):
        categories = event.get("CATEGORIES")
        names = []
        if categories is not None:
            for entry in categories if isinstance(categories, list) else [categories]:
                names.extend(str(c) for c in entry.cats)
        events.append({
            "uid": str(event["UID"]),
            "summary": str(event["SUMMARY"]),
            "description": str(event.get("DESCRIPTION", "")),
            "categories": names,
            "status": str(event.get("STATUS", "")),
            "start": when(event.decoded("DTSTART")),
            "end": when(event.decoded("DTEND")),
        })
    return events


def with_vobject(text):
    calendar = vobject.readOne(text)
    events = []
    for event in calendar.contents.get("vevent", []):
        names = []
        for line in event.contents.get("categories", []):
            names.extend(line.value)
        events.append({
            "uid": event.uid.value,
            "summary": event.summary.value,
            "description": event.description.value if hasattr(event, "description") else "",
            "categories": names,
            "status": event.status.value if hasattr(event, "status") else "",
            "start": when(event.dtstart.value),
            "end": when(event.dtend.value),
        })
    return events


text = open(sys.argv[1], encoding="utf-8").read()
print(json.dumps({"icalendar": with_icalendar(text), "vobject": with_vobject(text)}, ensure_ascii=False))
