"""Whether bytes are the start of a Lotus Manuscript document.

The office asks every detector about many files of unknown type, plain text
among them, so a file is claimed only on positive evidence: its first line is
the version line ("*R" and at most one digit) or the line that starts the
body ("*B" and at most one digit), ended by CR LF as every control line is. A
document always begins with one of them (the version line, or straight away
the body when it keeps the default version); plain text, other programs'
files and a document whose first line is damaged are left to the office's
other filters. The desktop's type entry (desktop/manuscript-filter.xml) reads
the first line by the same rule.
"""

import re

FIRST_LINE = re.compile(rb"\*[RB][0-9]?\r\n")

# How many bytes the check reads: enough for the longest first line ("*R2\r\n").
HEAD_SIZE = 5


def is_document_start(head):
    """True when head, the first bytes of a file (HEAD_SIZE or fewer), opens a document."""
    return FIRST_LINE.match(bytes(head[:HEAD_SIZE])) is not None
