#!/usr/bin/env python3
"""Writes the seed inputs of the three fuzz targets into fuzz/corpus/<target>/.

The documents are the samples (samples/*.msc) and the inputs of the trace
cases (tests/traces/*.trace). Each document is written under a few host
headers (buffer, I/O flavour, break answers, returns; for the hostile host a
script, for the save block a number of reads and a damage mask), laid out as
fuzz/fuzz_host.h and the targets describe. Files are named by the SHA-1 of
their bytes, as libFuzzer names them, so that running this again adds only
what is new.

    fuzz/make-seeds.py            # from the top of the repository
"""
import hashlib
import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"
SAVE_BLOCK_SIZE = 292


def host_options(buffer_kb=None, io64=False, breaks="0"):
    """The three bytes of TakeHostOptions."""
    assert 1 <= len(breaks) <= 16
    b0 = (0 if buffer_kb is None else buffer_kb) | (8 if io64 else 0) | (len(breaks) - 1) << 4
    bits = sum(1 << i for i, c in enumerate(breaks) if c == "1")
    return bytes([b0, bits & 0xFF, bits >> 8])


def returns(plan=()):
    """The seven bytes of TakeReturns; plan holds up to three (k, m) pairs."""
    plan = list(plan)[:3]
    out = [len(plan)]
    for k, m in plan + [(1, 0)] * (3 - len(plan)):
        assert 1 <= k <= 32 and 0 <= m <= k
        out += [k - 1, m]
    return bytes(out)


def unescape(text):
    """The escapes of a trace case's input: \\r \\n \\t \\\\ \\xNN and \\{N*TEXT}."""
    out = bytearray()
    i = 0
    while i < len(text):
        c = text[i]
        if c != "\\":
            out += c.encode("latin-1")
            i += 1
            continue
        e = text[i + 1]
        if e in "rnt\\}":  # "\}" stands for "}" inside a repetition
            out += {"r": b"\r", "n": b"\n", "t": b"\t", "\\": b"\\", "}": b"}"}[e]
            i += 2
        elif e == "x":
            out.append(int(text[i + 2 : i + 4], 16))
            i += 4
        elif e == "{":
            m = re.match(r"\\\{(\d+)\*", text[i:])
            j = i + m.end()
            k = j
            while True:  # the closing "}" that is not escaped
                if text[k] == "\\":
                    k += 2
                    continue
                if text[k] == "}":
                    break
                k += 1
            out += unescape(text[j:k]) * int(m.group(1))
            i = k + 1
        else:
            raise ValueError("unknown escape \\" + e)
    return bytes(out)


def trace_cases():
    """(document, breaks, plan) for every case of tests/traces/*.trace."""
    for path in sorted((ROOT / "tests" / "traces").glob("*.trace")):
        lines = path.read_text(encoding="latin-1").split("\n")
        i = 0
        while i < len(lines):
            if not lines[i].startswith("## "):
                i += 1
                continue
            breaks, plan = "0", []
            i += 1
            while lines[i] != "input:":
                if lines[i].startswith("options:"):
                    words = lines[i].split()[1:]
                    for flag, value in zip(words[::2], words[1::2]):
                        if flag == "--breaks":
                            breaks = value[:16]
                        elif flag == "--seek-plan":
                            plan = [tuple(map(int, p.split(":"))) for p in value.split(",")]
                i += 1
            i += 1
            document = bytearray()
            while lines[i] != ".":
                document += unescape(lines[i])
                i += 1
            plan = [(k, m) for k, m in plan if k <= 32]
            yield bytes(document), breaks, plan


def documents():
    for path in sorted((ROOT / "samples").glob("*.msc")):
        yield path.read_bytes(), "0", []
    yield from trace_cases()


def seeds():
    for document, breaks, plan in documents():
        yield "document", host_options(breaks=breaks) + returns(plan) + document
        yield "document", host_options(1, True, "1") + returns([(2, 1), (4, 0), (6, 3)]) + document
        yield "document", host_options(3, False, "01") + returns([(1, 1)]) + document

        benign = bytes(range(1, 33, 2))
        harmful = bytes([4, 5, 6, 7]) * 3 + bytes([4, 1, 12, 11])
        yield "hostile_host", host_options(2, True, "1") + returns([(2, 1)]) + b"\0" + benign + document
        yield "hostile_host", host_options(1, True, breaks) + returns(plan) + b"\1" + harmful + document

        for reads in (1, 2, 3):
            yield "save_block", host_options(breaks="1") + bytes([reads]) + bytes(SAVE_BLOCK_SIZE) + document
        yield "save_block", host_options(breaks="1") + bytes([0x81]) + bytes(SAVE_BLOCK_SIZE) + document


def main():
    written = 0
    for target, data in seeds():
        folder = CORPUS / target
        folder.mkdir(parents=True, exist_ok=True)
        path = folder / hashlib.sha1(data).hexdigest()
        if not path.exists():
            path.write_bytes(data)
            written += 1
    print(f"{written} new seed(s) in {CORPUS.relative_to(ROOT)}")


if __name__ == "__main__":
    main()
