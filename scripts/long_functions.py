#!/usr/bin/env python3
"""Lists the C++ functions longer than a limit, longest first.

    scripts/long_functions.py                 functions in src/ longer than 60 lines
    scripts/long_functions.py --limit 40 src/platform

A function's length runs from the first line of its signature to its closing brace. The script matches
braces after taking out comments, strings and preprocessor lines; it knows namespaces, classes and
constructor initialiser lists, and counts a lambda as part of the function that holds it. It is a
reading aid for reviews, not a check: it always exits 0.
"""
import argparse
import os
import re
import sys

SOURCE_ENDINGS = (".cpp", ".cc", ".h", ".hpp")


def blank_out(text):
    """The text with comments, string and character literals and preprocessor lines turned into spaces,
    so that braces inside them do not count; line breaks are kept so line numbers stay right."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            # A preprocessor line, with its continuations.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append(" \n")
                    i += 2
                    continue
                out.append(" ")
                i += 1
            continue
        if c == "\n":
            out.append(c)
            line_start = True
            i += 1
            continue
        if c in " \t":
            out.append(c)
            i += 1
            continue
        line_start = False
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                out.append(" ")
                i += 1
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:end]))
            i = end
            continue
        raw = re.match(r'(?:u8|u|U|L)?R"([^(\s]*)\(', text[i:i + 24])
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            close = text.find(")" + raw.group(1) + '"', i + raw.end())
            end = n if close < 0 else close + len(raw.group(1)) + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:end]))
            i = end
            continue
        if c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + (c if j < n else ""))
            i = j + 1
            continue
        out.append(c)
        i += 1
    return "".join(out)


def top_level(header):
    """The header with everything inside parentheses and angle brackets taken out."""
    header = re.sub(r"\boperator\s*[^\s(]+\s*\(", "operator(", header)
    flat, depth = [], 0
    for ch in header:
        if ch in "(<[":
            depth += 1
        elif ch in ")>]" and depth:
            depth -= 1
        elif depth == 0:
            flat.append(ch)
    return "".join(flat)


def classify(header, before):
    """What a brace opened at namespace or class scope begins: 'namespace', 'class', 'function', or
    'other' (an initialiser, a member's brace initialiser in a constructor's list)."""
    text = " ".join(header.split())
    if re.match(r"^(inline\s+)?namespace\b", text) or re.match(r'^extern\s*"', header.strip()):
        return "namespace"
    if re.match(r"^(template\s*<.*>\s*)?(typedef\s+)?(class|struct|union|enum)\b", text) and "(" not in top_level(text):
        return "class"
    if "(" not in text:
        return "other"
    flat = top_level(text)
    if "=" in flat.replace("==", ""):
        return "other"
    # In a constructor's initialiser list, `member_{...}` opens a brace right after a name.
    if re.search(r"\)\s*(noexcept\s*)?:(?!:)", text) and (before.isalnum() or before in "_>"):
        return "other"
    return "function"


def functions(path):
    """(start line, end line, signature) of every function defined in the file."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = blank_out(f.read())
    found = []
    stack = []  # (kind, start line, signature)
    header, header_line = "", None
    line = 1
    for i, ch in enumerate(text):
        if ch == "\n":
            line += 1
        in_function = any(kind == "function" for kind, _, _ in stack)
        if in_function:
            if ch == "{":
                stack.append(("inner", line, ""))
            elif ch == "}":
                kind, start, signature = stack.pop()
                if kind == "function":
                    found.append((start, line, signature))
                    header, header_line = "", None
            continue
        if ch == "{":
            before = header.rstrip()[-1:] if header.strip() else ""
            kind = classify(header, before)
            if kind == "function":
                signature = " ".join(header.split())
                stack.append((kind, header_line or line, signature))
            elif kind == "other":
                stack.append((kind, line, ""))
                header += "{"
                continue
            else:
                stack.append((kind, line, ""))
            header, header_line = "", None
        elif ch == "}":
            if stack:
                kind, _, _ = stack.pop()
                if kind == "other":
                    header += "}"
                    continue
            header, header_line = "", None
        elif ch == ";":
            header, header_line = "", None
        elif ch == ":" and re.search(r"\b(public|private|protected)\s*$", header):
            header, header_line = "", None
        else:
            if header_line is None and not ch.isspace():
                header_line = line
            header += ch
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("roots", nargs="*", default=["src"], help="folders or files to read (default: src)")
    parser.add_argument("--limit", type=int, default=60, help="list functions longer than this many lines")
    args = parser.parse_args()
    rows = []
    for root in args.roots:
        paths = [root] if os.path.isfile(root) else [
            os.path.join(folder, name)
            for folder, _, names in os.walk(root)
            for name in names
            if name.endswith(SOURCE_ENDINGS)
        ]
        for path in sorted(paths):
            for start, end, signature in functions(path):
                length = end - start + 1
                if length > args.limit:
                    rows.append((length, path, start, signature))
    for length, path, start, signature in sorted(rows, key=lambda r: (-r[0], r[1], r[2])):
        name = signature.split("(")[0].split()[-1] if "(" in signature else signature
        print(f"{length:4d}  {path}:{start}  {name}")
    if not rows:
        print(f"no function longer than {args.limit} lines")
    return 0


if __name__ == "__main__":
    sys.exit(main())
