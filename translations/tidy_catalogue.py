#!/usr/bin/env python3
"""Tidies message catalogues after lupdate (the update_translations target runs it).

- Messages whose source text is Chinese already (the window's own texts) get that same text as
  their finished translation.
- Messages are sorted by source text within their context, so that messages added on two
  branches land in different places of the file and merge without conflicts.

Works on lupdate's own layout, line by line, so the next lupdate run changes nothing.
"""
import html
import re
import sys

CJK = re.compile('[\u3000-\u303f\u3400-\u9fff\uff00-\uffef]')
UNFINISHED = '<translation type="unfinished"></translation>'


def tidy_message(block):
    source = re.search(r'<source>(.*?)</source>', block, re.S)
    if source and CJK.search(html.unescape(source.group(1))) and UNFINISHED in block:
        block = block.replace(UNFINISHED, '<translation>%s</translation>' % source.group(1))
    return block


def sort_key(block):
    source = re.search(r'<source>(.*?)</source>', block, re.S)
    comment = re.search(r'<comment>(.*?)</comment>', block, re.S)
    return (html.unescape(source.group(1)) if source else '',
            html.unescape(comment.group(1)) if comment else '')


def tidy_context(context):
    head, _, rest = context.partition('    <message')
    if not rest:
        return context
    body, tail = ('    <message' + rest).rsplit('    </message>\n', 1)
    messages = [m + '    </message>\n' for m in body.split('    </message>\n')]
    messages = sorted((tidy_message(m) for m in messages), key=sort_key)
    return head + ''.join(messages) + tail


def tidy(text):
    parts = re.split(r'(?m)(?=^<context>\n)', text)
    out = [parts[0]]
    for part in parts[1:]:
        context, end, after = part.partition('</context>\n')
        out.append(tidy_context(context) + end + after)
    return ''.join(out)


for path in sys.argv[1:]:
    with open(path, encoding='utf-8') as f:
        text = f.read()
    tidied = tidy(text)
    if tidied != text:
        with open(path, 'w', encoding='utf-8') as f:
            f.write(tidied)
