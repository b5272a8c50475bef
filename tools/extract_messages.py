#!/usr/bin/env python3
"""Collects the English message texts that the system documents quote by number.

    extract_messages.py DOC.md                 list every (number, text, line) found
    extract_messages.py DOC.md --check TSV     compare with the message data file

The patterns cover the ways the documents quote a message: `message 18 "..."`, table cells
`100 "..."`, `5342 / 5357 "N"`, `0 "Name" (5806)`, ranges with a list of texts
(`416-419 "a", "b", "c", "d"`, `5372 to 5388 ("N", ...)`) and `5408 (same text as 5406)`.
The output is a help for a human review, not the source of truth: texts given only with an
ellipsis, or captions named without a text, still need writing by hand.
"""
import re
import sys

MAXN = 5900
Q = r'"([^"]*)"'


ORDINALS = ['First', 'Second', 'Third', 'Fourth', 'Fifth']


def interpolate(first, last, count):
    for words in (ORDINALS, [str(i) for i in range(1, 10)]):
        for i, w in enumerate(words):
            if w in first and i + count - 1 < len(words) and first.replace(w, words[i + count - 1], 1) == last:
                return [first.replace(w, words[i + k], 1) for k in range(count)]
    return ['<<cannot interpolate %r … %r>>' % (first, last)]


def scan(lines):
    found = []  # (num, text, lineno, rule)
    for no, line in enumerate(lines, 1):
        taken = set()
        # "text" (message N) / "text" (N)
        for m in re.finditer(r'(?<![\w.])(\d{1,4}) ' + Q + r' \((?:message )?(\d{3,4})\)', line):
            found.append((int(m.group(3)), m.group(2), no, 'paren'))
            taken.add(m.start(1))
        # ranges followed by a list of texts
        for m in re.finditer(r'(?<![\w.])(\d{1,4}) ?(?:-|–|to) ?(\d{1,4}) \(?((?:' + Q + r'(?:, | … )?)+)', line):
            a, b = int(m.group(1)), int(m.group(2))
            texts = re.findall(Q, m.group(3))
            if b - a + 1 == len(texts):
                for k, t in enumerate(texts):
                    found.append((a + k, t, no, 'range'))
            elif len(texts) == 2 and '…' in m.group(3):
                # "Step 1" … "Step 5", "Insert First byte of X" … "Insert Fourth byte of X"
                for k, t in enumerate(interpolate(texts[0], texts[1], b - a + 1)):
                    found.append((a + k, t, no, 'ellipsis'))
            elif texts:
                found.append((a, '<<range %d-%d with %d texts: %s>>' % (a, b, len(texts), m.group(3)), no, 'range?'))
            taken.add(m.start(2))
        # N / M "text"
        for m in re.finditer(r'(?<![\w.])(\d{3,4}) / (\d{3,4}) ' + Q, line):
            found.append((int(m.group(1)), m.group(3), no, 'slash'))
            found.append((int(m.group(2)), m.group(3), no, 'slash'))
            taken.add(m.start(2))
        # "text" N (a caption named after its text)
        for m in re.finditer(Q + r' (\d{3,4})(?=[,;.)]|$| [^"(\d])', line):
            found.append((int(m.group(2)), m.group(1), no, 'before'))
            taken.add(m.start(2))
        # N (sub-title, "text")
        for m in re.finditer(r'(\d{3,4}) \(sub-title, ' + Q + r'\)', line):
            found.append((int(m.group(1)), m.group(2), no, 'subtitle'))
        # N (same text as M)
        for m in re.finditer(r'(\d{3,4}) \(same text as (\d{3,4})\)', line):
            found.append((int(m.group(1)), '@' + m.group(2), no, 'same'))
        # plain: [message(s)] N "text"
        for m in re.finditer(r'(message |messages |hint |, |\| |^)?(?<![\w.])(\d{1,4}) ' + Q, line):
            if m.start(2) in taken:
                continue
            n = int(m.group(2))
            if n < 100 and not (m.group(1) or '').startswith('message'):
                continue
            found.append((n, m.group(3), no, 'plain'))
    # resolve "same text as"
    by = {}
    for n, t, no, r in found:
        if not t.startswith('@'):
            by.setdefault(n, t)
    out = []
    for n, t, no, r in found:
        if t.startswith('@'):
            t = by.get(int(t[1:]), '<<unresolved %s>>' % t)
        if 0 <= n < MAXN:
            out.append((n, t, no, r))
    return out


def unescape(s):
    return re.sub(r'\\(.)', lambda m: {'t': '\t', 'n': '\n', '\\': '\\'}.get(m.group(1), m.group(0)), s)


def main():
    doc = open(sys.argv[1], encoding='utf-8').read().splitlines()
    found = scan(doc)
    if len(sys.argv) > 3 and sys.argv[2] == '--check':
        table = {}
        for l in open(sys.argv[3], encoding='utf-8').read().splitlines():
            if not l or l.startswith('#'):
                continue
            k, _, v = l.partition('\t')
            table[int(k)] = unescape(v)
        bad = 0
        for n, t, no, r in sorted(found):
            if t.startswith('<<'):
                print('review line %d: %s' % (no, t))
                continue
            if table.get(n) != t:
                bad += 1
                print('MISMATCH %d (line %d): doc %r, table %r' % (n, no, t, table.get(n)))
        print('%d quoted texts, %d mismatches' % (len(found), bad))
        return 1 if bad else 0
    seen = {}
    for n, t, no, r in sorted(found):
        flag = ''
        if n in seen and seen[n] != t:
            flag = '  <<CONFLICT with %r' % seen[n]
        seen.setdefault(n, t)
        print('%d\t%s\t(line %d, %s)%s' % (n, t, no, r, flag))
    return 0


if __name__ == '__main__':
    sys.exit(main())
