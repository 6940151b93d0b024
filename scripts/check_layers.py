#!/usr/bin/env python3
"""Holds every '#include "platform/..."' of platform/ to its folder's README.

A folder's README says what it may use in clauses that begin "May use" and end at ';' or at the
end of a sentence: folders written "name/", headers written "folder/name.h" (or "pc.h"). Headers
of the folder itself named there in backquotes are the only ones the allowance is for; the
folder's other files use nothing else of platform/ and none of those headers. A folder's
subfolders share its README. Exits 1 with one line for each include that breaks its rule.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"platform/([^"]+)"', re.MULTILINE)
CLAUSE = re.compile(r"\bmay use\b(.*?)(?:;|\.\s|\.$|$)", re.IGNORECASE | re.DOTALL)
FOLDER = re.compile(r"(?<![\w/.])([a-z_]+)/(?![\w])")
HEADER = re.compile(r"(?<![\w/])((?:[a-z_]+/)*[a-z_]+\.h)\b")
OWN = re.compile(r"`([a-z_]+\.(?:h|cpp))`")
EVERYWHERE = re.compile(r"\bevery platform folder may use it\b", re.IGNORECASE)


def folder_of(relative):
    """The platform folder a path under platform/ belongs to ('' for the top's own files)."""
    parts = relative.split("/")
    return parts[0] if len(parts) > 1 else ""


def read_rule(platform, folder):
    readme = platform / folder / "README.md"
    if not readme.is_file():
        return None
    text = readme.read_text()
    clauses = CLAUSE.findall(" ".join(text.split()))
    if not clauses:
        return None
    folders, headers, own = set(), set(), set()
    for clause in clauses:
        own |= set(OWN.findall(clause))
        clause = OWN.sub("", clause)
        folders |= {f for f in FOLDER.findall(clause) if (platform / f).is_dir()}
        headers |= {h for h in HEADER.findall(clause) if (platform / h).is_file()}
    return folders, headers, own


def everywhere(platform):
    """The folders whose README says every platform folder may use them."""
    return {readme.parent.name for readme in platform.glob("*/README.md")
            if EVERYWHERE.search(" ".join(readme.read_text().split()))}


def check(platform):
    faults = []
    rules = {}
    universal = everywhere(platform)
    for source in sorted(platform.rglob("*")):
        if source.suffix not in (".h", ".cpp"):
            continue
        relative = source.relative_to(platform).as_posix()
        folder = folder_of(relative)
        if not folder:
            continue
        if folder not in rules:
            rules[folder] = read_rule(platform, folder)
        rule = rules[folder]
        if rule is None:
            faults.append(f"platform/{folder}/README.md: no 'May use' line")
            rules[folder] = rule = (set(), set(), set())
        folders, headers, own = rule
        allowed_here = not own or source.name in own
        for included in INCLUDE.findall(source.read_text(errors="replace")):
            target = folder_of(included)
            if target == folder:
                if not allowed_here and included.split("/")[-1] in own:
                    faults.append(f"platform/{relative}: includes platform/{included}, "
                                  f"which the rest of {folder}/ is below")
                continue
            if target in universal or (allowed_here and (target in folders or included in headers)):
                continue
            faults.append(f"platform/{relative}: includes platform/{included}, "
                          f"which platform/{folder}/README.md does not let it use")
    return faults


def main():
    top = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    faults = check(top / "platform")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
