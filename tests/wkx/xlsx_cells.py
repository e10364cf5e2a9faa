#!/usr/bin/env python3
"""Prints the cells of a workbook as JSON, read the way a spreadsheet reads them.

{"sheets": [{"name": ..., "frozenRows": n, "widths": {column: width},
             "rows": [[{"type": "text"|"number", "value": ..., "textFormat": bool} | null]]}]}
Texts have their _xHHHH_ escapes decoded, as spreadsheets decode them.
"""
import json
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
      "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships"}
REL = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id"
ESCAPE = re.compile(r"_x([0-9A-Fa-f]{4})_")
TEXT_FORMAT = 49  # the built-in number format "@"


def text_of(element):
    raw = "".join(t.text or "" for t in element.iter("{%s}t" % NS["m"]))
    return ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), raw)


def column_index(reference):
    letters = re.match(r"[A-Z]+", reference).group(0)
    index = 0
    for c in letters:
        index = index * 26 + ord(c) - 64
    return index - 1


def main(path):
    book = zipfile.ZipFile(path)
    shared = []
    if "xl/sharedStrings.xml" in book.namelist():
        root = ET.fromstring(book.read("xl/sharedStrings.xml"))
        shared = [text_of(si) for si in root.findall("m:si", NS)]
    styles = ET.fromstring(book.read("xl/styles.xml"))
    text_formats = {TEXT_FORMAT} | {int(f.get("numFmtId")) for f in styles.findall(
        "m:numFmts/m:numFmt", NS) if f.get("formatCode") == "@"}
    formats = [int(xf.get("numFmtId", "0"))
               for xf in styles.find("m:cellXfs", NS).findall("m:xf", NS)]
    rels = ET.fromstring(book.read("xl/_rels/workbook.xml.rels"))
    targets = {rel.get("Id"): rel.get("Target") for rel in rels}
    workbook = ET.fromstring(book.read("xl/workbook.xml"))
    sheets = []
    for sheet in workbook.find("m:sheets", NS):
        root = ET.fromstring(book.read("xl/" + targets[sheet.get(REL)]))
        pane = root.find(".//m:pane", NS)
        frozen = int(float(pane.get("ySplit", "0"))) if pane is not None and \
            pane.get("state") == "frozen" else 0
        widths = {}
        for col in root.findall(".//m:cols/m:col", NS):
            for k in range(int(col.get("min")), int(col.get("max")) + 1):
                widths[str(k - 1)] = float(col.get("width"))
        rows = []
        for row in root.findall(".//m:sheetData/m:row", NS):
            cells = []
            for c in row.findall("m:c", NS):
                k = column_index(c.get("r"))
                while len(cells) < k:
                    cells.append(None)
                kind = c.get("t", "n")
                text_format = formats[int(c.get("s", "0"))] in text_formats
                if c.find("m:f", NS) is not None:
                    cells.append({"type": "formula", "value": c.find("m:f", NS).text})
                elif kind == "s":
                    cells.append({"type": "text", "value": shared[int(c.find("m:v", NS).text)],
                                  "textFormat": text_format})
                elif kind == "inlineStr":
                    cells.append({"type": "text", "value": text_of(c.find("m:is", NS)),
                                  "textFormat": text_format})
                elif c.find("m:v", NS) is not None:
                    cells.append({"type": "number", "value": float(c.find("m:v", NS).text),
                                  "textFormat": text_format})
                else:
                    cells.append(None)  # a blank cell
            rows.append(cells)
        sheets.append({"name": sheet.get("name"), "frozenRows": frozen, "widths": widths,
                       "rows": rows})
    json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=True)


if __name__ == "__main__":
    main(sys.argv[1])
