#!/usr/bin/env python3
"""Writes the bundled sample documents. Each is spelled out byte by byte here,
so that what a sample holds can be read without a hex viewer."""
import pathlib

CRLF = b"\r\n"
END = b"\x00"  # paragraph terminator


def lines(*items):
    return b"".join(i + CRLF for i in items)


def para(text, *definitions):
    """A paragraph: its definition lines, then "T" and the text up to the terminator."""
    return lines(*definitions) + b"T" + text + END + CRLF


def bold(text):
    # attribute pair 0x12 b1 b2: b1 bit 0x01 is bold; 0x12 0 0 resets
    return b"\x12\x01\x00" + text + b"\x12\x00\x00"


def italic(text):
    return b"\x12\x04\x00" + text + b"\x12\x00\x00"


def underline(text):
    return b"\x12\x00\x02" + text + b"\x12\x00\x00"


SAMPLES = {}

SAMPLES["letter.msc"] = (
    lines(b"*R2",
          # named definitions: "quote" indents the whole paragraph to its tab
          # and spaces it 1.5; "sign" ("J1") sets it flush right
          b"FNquote\x00BFI2 BFL0150 BFT08FNsign\x00BFJ1FN\x00",
          b"PHB")
    + b"TAcme Widgets Ltd. - quarterly letter" + END + CRLF  # the running head
    + lines(b"PFB")
    + b"T1 Mill Lane, Springfield" + END + CRLF  # the running foot
    + lines(b"*B")
    # Each paragraph carries its own definitions in the group before its text:
    # "C" lines hold for that paragraph alone, and so do "B" lines in a group
    # without "CW". Empty paragraphs are blank spacer lines.
    + para(bold(b"Quarterly Report"), b"CFJ2")
    + para(b"")
    + para(b"Dear reader, this quarter we shipped " + bold(b"twice") + b" as many widgets as "
           + italic(b"planned") + b", and " + underline(b"every") + b" order left on time.")
    + para(b"")
    # A table: each row carries its tab list, units flush right at 2.5
    # inches, revenue on the decimal point at 4 inches.
    + para(bold(b"Product\tUnits\tRevenue"), b"CFT25R40D")
    + para(b"Sprockets\t1,200\t$14,400.00", b"CFT25R40D")
    + para(b"Gadgets\t850\t$9,350.50", b"CFT25R40D")
    + para(b"")
    + para(b"\"Quality is never an accident.\"", b"BGquote\x00")
    + para(b"")
    + para(b"Yours sincerely,\x1dThe Board", b"BGsign\x00")
    + lines(b"*E")
)

SAMPLES["footnotes.msc"] = (
    lines(b"*R2", b"*B")
    + b"TThe widget was first described in 1987" + b"\x131 " + CRLF  # inline region opens
    + b"TSee the company archive, box 12." + END  # the note's own paragraph
    + b"\x13) and has changed little since." + END + CRLF  # the region closes mid-paragraph
    + para(b"A second paragraph with a reference\x1317 2x\x13) and a skipped group"
           b"\x1399 not shown\x13) in it.")
    # Notes where a paragraph's text starts, right after an in-text break and
    # right after an attribute pair; the last one holds two paragraphs.
    + b"T\x131 " + CRLF + b"TA note at the very start." + END
    + b"\x13)The paragraph goes on after it.\x1d\x131 " + CRLF
    + b"TA note right after a break." + END + b"\x13)A new line of the same paragraph."
    + END + CRLF
    + b"T" + bold(b"Bold") + b" \x12\x04\x00\x131 " + CRLF
    + b"TThe note's first paragraph." + END + CRLF
    + b"TIts second paragraph." + END
    + b"\x13)italic after the note." + END + CRLF
    + lines(b"*E")
)

SAMPLES["version1.msc"] = (
    lines(b"*R1", b"*B")
    + para(b"Version one marks \xff\x01bold\xff\x00 and \xff\x02underlined\xff\x00 text "
           b"with escapes.\x11A 0x11 breaks the paragraph here.")
    + b"TA note follows\xff\x82 " + CRLF + b"TInside the version-one note." + END
    + b"\xff\x82 and the text goes on.\x01\x02" + END + CRLF
    + b"\xff\x81A paragraph whose text starts at the line's 0xFF." + END + CRLF
    + lines(b"*E")
)

SAMPLES["outline.msc"] = (
    # Headings ("S") take the H table, bold and spaced 1.2;
    # text takes the T table. Each level indents to its first tab, and level 2
    # adds the step of level 1 ("F1I03") to its left and first-line indents.
    lines(b"*R2", b"FHA00001", b"F1HA00001", b"FHL0120", b"F1HI2", b"F1HT04", b"F2HI2", b"F2HT08",
          b"F1TI2", b"F1TT06", b"F2TI2", b"F2TT06", b"F1I03", b"*B1")
    + para(b"1. Introduction", b"S")
    + para(b"Widgets are small and useful.", b"+")
    + para(b"1.1 History", b"S")
    + para(b"They appeared in the late eighties.", b"+")
    + para(b"Back at the first level.", b"-")
    + para(b"Back at the top.", b"-")
    + para(b"Centred closing line", b"CFJ2", b"CFL0200")
    + lines(b"*E")
)

SAMPLES["tabs.msc"] = (
    lines(b"*R2", b"*B")
    # Each column starts with a tab, so that its text stands at the stop of its
    # own kind: left at 0.5, centred at 1.5, on the point at 3, on the comma
    # at 4.5, flush right at 6 inches.
    + para(b"\tLeft\tCentre\tDecimal\tComma\tRight",
           b"BFT05,15C30D45I60R70", b"CW")
    + para(b"\ta\tb\t3.25\t4,5\tz")
    + para(b"special tab\x10\x00\x00and hyphens: soft\x1fhard\x1eend")
    + lines(b"*E")
)

# CP437 line characters, as a fixed-pitch screen drew boxes with them.
BOX = {"tl": b"\xda", "tr": b"\xbf", "bl": b"\xc0", "br": b"\xd9", "h": b"\xc4", "v": b"\xb3",
       "td": b"\xc2", "tu": b"\xc1", "vr": b"\xc3", "vl": b"\xb4", "x": b"\xc5"}


def box_row(left, fill, middle, right, widths=(10, 12)):
    return left + fill * widths[0] + middle + fill * widths[1] + right


def box_cells(first, second):
    return BOX["v"] + first.ljust(10) + BOX["v"] + second.rjust(12) + BOX["v"]


SAMPLES["memo.msc"] = (
    # No tab list anywhere: each paragraph has the start value's stop at
    # 0.5 inch only, and a label wider than that reaches a later default stop.
    lines(b"*R2", b"*B")
    + para(bold(b"MEMORANDUM"))
    + para(b"")
    + para(b"To:\tAll branch managers")
    + para(b"Subject:\tQuarterly figures")
    + para(b"")
    + b"TThe amounts below are final" + b"\x131 " + CRLF
    + b"TAs audited in March." + END + b"\x13) and were drawn up on a fixed-pitch screen." + END
    + CRLF
    # A box of CP437 line characters, one paragraph a line.
    + para(box_row(BOX["tl"], BOX["h"], BOX["td"], BOX["tr"]))
    + para(box_cells(b" Ref.", b"Amount "))
    + para(box_row(BOX["vr"], BOX["h"], BOX["x"], BOX["vl"]))
    + para(box_cells(b" A-17", b"$310.50 "))
    + para(box_cells(b" B-02", b"$200.00 "))
    + para(box_row(BOX["bl"], BOX["h"], BOX["tu"], BOX["br"]))
    + para(b"")
    # Columns lined up with runs of spaces, in one paragraph of three lines.
    + para(b"Branch      Units     Share\x1dNorth         120       40%\x1dSouth"
           b"          90       30%")
    + para(b"")
    + para(b"Total amount due:\t$510.50")
    + lines(b"*E")
)

if __name__ == "__main__":
    here = pathlib.Path(__file__).parent
    for name, data in SAMPLES.items():
        (here / name).write_bytes(data)
        print(f"{name}: {len(data)} bytes")
