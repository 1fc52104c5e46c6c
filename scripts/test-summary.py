#!/usr/bin/env python3
"""The end of a failed `make test`: each failed test by its ctest name with
the last lines of its output, read from ctest's JUnit files, and for a
suite that is not a ctest run (or failed before its tests ran), the lines
of its log that tell of a failure and its last lines.

    test-summary.py LOG_DIR SUITE... [--junit FILE...]

LOG_DIR holds SUITE.log for each suite; FILE is a JUnit file ctest wrote
during this run (a missing one is skipped).
"""
import os
import re
import sys
import xml.etree.ElementTree as ET

TAIL = 15


FLAGGED = re.compile(r'\s*(FAIL|FAILED|FAILED:|error:|Error|Failure)\b|.* error: ')


def excerpt(text):
    """The lines that tell of a failure (the last TAIL of them), then the
    last TAIL lines: an end-to-end test's failed check may lie far above
    its end."""
    lines = text.rstrip('\n').split('\n')
    last = lines[-TAIL:]
    flagged = [line for line in lines[:-TAIL] if FLAGGED.match(line)][-TAIL:]
    return flagged + (['...'] if flagged else []) + last


def failed_tests(junit):
    """(name, output) of each failed test in a ctest JUnit file."""
    try:
        root = ET.parse(junit).getroot()
    except (OSError, ET.ParseError) as e:
        print(f'  (cannot read {junit}: {e})')
        return []
    failures = []
    for case in root.iter('testcase'):
        status = case.get('status', '')
        if case.find('failure') is None and case.find('error') is None and status not in ('fail', 'failed'):
            continue
        out = case.findtext('system-out') or ''
        failures.append((case.get('name', '?'), out))
    return failures


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    logs = argv[0]
    rest = argv[1:]
    junits = []
    if '--junit' in rest:
        at = rest.index('--junit')
        rest, junits = rest[:at], rest[at + 1:]
    suites = rest

    reported = False
    for junit in junits:
        if not os.path.isfile(junit):
            continue
        for name, out in failed_tests(junit):
            reported = True
            print(f'FAILED TEST: {name}  ({junit})')
            for line in excerpt(out):
                print(f'    {line}')
    for suite in suites:
        log = os.path.join(logs, f'{suite}.log')
        try:
            with open(log, encoding='utf-8', errors='replace') as f:
                text = f.read()
        except OSError:
            continue
        # A ctest suite's failed tests are listed above; its log says which.
        if reported and re.search(r'^\s*\d+ - .* \((Failed|Timeout|SEGFAULT|Not Run|Subprocess aborted)\)', text, re.M):
            continue
        print(f'FAILED SUITE: {suite}  (whole log: {log})')
        for line in excerpt(text):
            print(f'    {line}')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
