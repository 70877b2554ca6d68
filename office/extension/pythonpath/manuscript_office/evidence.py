"""Whether bytes are the start of a Lotus Manuscript document.

The office asks every detector about many files of unknown type, plain text
among them, so a file is claimed only on positive evidence: its first line is
the version line ("*R1" or "*R2") or the line that starts the body ("*B" or
"*B1"), ended by CR LF as every control line is. A document always begins
with one of them (the version line, or straight away the body when it keeps
the default version); plain text, other programs' files and a document whose
first line is damaged are left to the office's other filters.
"""

# The first lines that count, each with its CR LF.
FIRST_LINES = (b"*R1\r\n", b"*R2\r\n", b"*B\r\n", b"*B1\r\n")

# How many bytes the check reads: enough for the longest of them.
HEAD_SIZE = max(len(line) for line in FIRST_LINES)


def is_document_start(head):
    """True when head, the first bytes of a file (HEAD_SIZE or fewer), opens a document."""
    return any(bytes(head[: len(line)]) == line for line in FIRST_LINES)
