"""The office side of manuscript-filter: what the extension's component uses.

Nothing here imports uno, so the rules can be tried outside the office.
"""
