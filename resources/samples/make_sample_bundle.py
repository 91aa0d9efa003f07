#!/usr/bin/env python3
"""Writes Samples.ZoProf: a profile bundle with the two sample profiles of this folder and the
icon and model files they name, taken from the resources.

A bundle is "PrfB", the version 1 and two zero words (little-endian 32-bit), then blocks of id,
length and bytes: 100 a preview page (XHTML), 102 the bill of materials and 101 the file
dictionary, each a keyed archive (binary property list) behind its 32-bit length and compressed
with zlib; a zero word ends it. Dates are fixed, so the output is the same on every run.

Run it from anywhere: python3 resources/samples/make_sample_bundle.py
"""

import os
import plistlib
import re
import struct
import zlib
from datetime import datetime
from plistlib import UID

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.dirname(HERE)

SUBDIRECTORIES = "com.tovrel.zazuduzuzovoru.subdirectories"
FILE_ATTRIBUTES = "com.tovrel.zazuduzuzovoru.fileattributes"
BOM = "com.tovrel.zazuduzuzovoru.bom"
PATHS = "com.tovrel.zazuduzuzovoru.profilePathDictionary"
MOD_DATE = "com.tovrel.zazuduzuzovoru.profileModDate"

REFERENCE_DATE = datetime.fromisoformat("2001-01-01T00:00:00+00:00")
FILE_DATE = datetime.fromisoformat("2024-05-06T12:00:00+00:00")


class Date:
    def __init__(self, when):
        self.seconds = (when - REFERENCE_DATE).total_seconds()


def archive(value):
    """The keyed archive of dictionaries, lists, texts, bytes and dates."""
    objects = ["$null"]
    classes = {}

    def class_ref(name, chain):
        if name not in classes:
            objects.append({"$classname": name, "$classes": chain})
            classes[name] = UID(len(objects) - 1)
        return classes[name]

    def encode(v):
        if isinstance(v, dict):
            at = len(objects)
            objects.append(None)
            keys = [encode(k) for k in v]
            values = [encode(x) for x in v.values()]
            objects[at] = {"NS.keys": keys, "NS.objects": values,
                           "$class": class_ref("NSMutableDictionary",
                                               ["NSMutableDictionary", "NSDictionary", "NSObject"])}
            return UID(at)
        if isinstance(v, list):
            at = len(objects)
            objects.append(None)
            values = [encode(x) for x in v]
            objects[at] = {"NS.objects": values,
                           "$class": class_ref("NSMutableArray", ["NSMutableArray", "NSArray", "NSObject"])}
            return UID(at)
        if isinstance(v, Date):
            objects.append({"NS.time": v.seconds, "$class": class_ref("NSDate", ["NSDate", "NSObject"])})
            return UID(len(objects) - 1)
        objects.append(v)
        return UID(len(objects) - 1)

    root = encode(value)
    return plistlib.dumps({"$version": 100000, "$archiver": "NSKeyedArchiver", "$top": {"root": root},
                           "$objects": objects}, fmt=plistlib.FMT_BINARY, sort_keys=False)


def compressed(data):
    return struct.pack("<I", len(data)) + zlib.compress(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def attribute(xml, element, name):
    match = re.search(r"<%s\b[^>]*\s%s=\"([^\"]*)\"" % (element, name), xml)
    return match.group(1) if match else None


def bill_entry(xml):
    """The fixture identifier of a profile and its entry: referenced files, date, kind."""
    text = xml.decode("utf-8")
    option = attribute(text, "profile", "option") or "-"
    identifier = "%s/%s/%s" % (attribute(text, "profile", "manufacturer"), attribute(text, "profile", "name"), option)
    paths = {}
    for kind in ("model_3d_head", "model_3d_hook", "model_3d_yoke", "model_3d_whole"):
        if attribute(text, "info_3d", kind):
            paths[attribute(text, "info_3d", kind)] = kind
    paths[attribute(text, "patch", "icon")] = "icon"
    date = datetime.fromisoformat(attribute(text, "chronicle", "mod_date"))
    return identifier, {PATHS: paths, MOD_DATE: Date(date), "Profile": "Profile"}


def main():
    files = {}
    bom = {}
    for profile in ("StudioSpot.ZoCtrl", "AuraWash.ZoCtrl"):
        xml = read(os.path.join(HERE, profile))
        files[profile] = xml
        identifier, entry = bill_entry(xml)
        bom[identifier] = entry
        for path, kind in entry[PATHS].items():
            folder = "icons" if kind == "icon" else "models"
            files[path] = read(os.path.join(RESOURCES, folder, path))

    dictionary = dict(files)
    dictionary[SUBDIRECTORIES] = {}
    dictionary[FILE_ATTRIBUTES] = {name: {"NSFileModificationDate": Date(FILE_DATE)} for name in files}
    dictionary[BOM] = bom

    rows = "".join("<tr><td>%s</td></tr>" % name.replace("&", "&amp;").replace("<", "&lt;") for name in bom)
    page = ('<?xml version="1.0" encoding="UTF-8"?>\n<html xmlns="http://www.w3.org/1999/xhtml"><head>'
            "<title>Samples</title></head><body><h1>Samples</h1><table>%s</table></body></html>\n" % rows)

    out = b"PrfB" + struct.pack("<III", 1, 0, 0)
    for block_id, block in ((100, page.encode("utf-8")), (102, compressed(archive(bom))),
                            (101, compressed(archive(dictionary)))):
        out += struct.pack("<II", block_id, len(block)) + block
    out += struct.pack("<I", 0)
    with open(os.path.join(HERE, "Samples.ZoProf"), "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
