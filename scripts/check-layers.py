#!/usr/bin/env python3
"""Checks every include of the extension's sources against the layer table (cmake/layers.txt):
a file may include its own layer and what its layer may include, nothing above it. The table
itself must give each layer folders only, none inside another layer's folder, so that a folder
belongs to one layer and no file can be given a layer other than its folder's; and the folder
list of README.md ("## Layout": folder, layer, what) must name the same folders and layers in the
same order. Prints each include that breaks the rule, and each such entry of the table, and exits
1 when there is one (0 with --report; a broken table fails even then).

With --views DIR it also writes, per layer, a folder DIR/<layer> of links to the headers the
layer may include (and the headers those include in turn), and DIR/clean.txt naming the layers
without a broken include: the build compiles those against their folder only, so that an upward
include does not compile.

Usage: check-layers.py [--report] [--views DIR] [source folder]"""
import collections
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_table(path):
    """Layers, lowest first: name -> (files, uses). A line starting with blanks adds files to
    the layer above it."""
    layers = collections.OrderedDict()
    name = None
    for raw in open(path, encoding="utf-8"):
        words = raw.split("#", 1)[0].split()
        if not words:
            continue
        if raw[0].isspace():
            layers[name][0].extend(words)
            continue
        name, rest = words[0], words[1:]
        cut = rest.index("uses") if "uses" in rest else len(rest)
        layers[name] = (rest[:cut], rest[cut + 1:])
    return layers


def table_problems(layers):
    """Entries that would let a folder hold files of two layers: a single file, or a folder inside
    another layer's folder."""
    problems = []
    for name, (members, _) in layers.items():
        for m in members:
            if not m.endswith("/"):
                problems.append(f"{name}: {m} is a file; a layer holds whole folders")
                continue
            for other, (theirs, _) in layers.items():
                for t in theirs:
                    if other != name and t.endswith("/") and m.startswith(t):
                        problems.append(f"{name}: {m} lies inside {t} of {other}")
    return problems


def readme_problems(root, layers):
    """The README's layout rows that have a layer, against the table's folders in order."""
    path = os.path.join(root, "README.md")
    if not os.path.exists(path):
        return []
    text = open(path, encoding="utf-8").read()
    section = text.split("\n## Layout\n", 1)[-1].split("\n## ", 1)[0]
    listed = re.findall(r"^\|\s*(\S+/)\s*\|\s*(\w+)\s*\|", section, re.M)
    table = [(m, name) for name, (members, _) in layers.items() for m in members]
    if listed == table:
        return []
    show = lambda rows: " ".join(f"{folder}={layer}" for folder, layer in rows)
    return [f"README.md's folder list ({show(listed)}) is not the layer table ({show(table)})"]


def layer_of(path, layers):
    best, best_len = None, -1
    for name, (members, _) in layers.items():
        for m in members:
            hit = path.startswith(m) if m.endswith("/") else path == m
            if hit and len(m) > best_len:
                best, best_len = name, len(m)
    return best


def allowances(layers):
    """Per layer: the lower layers it may include and the single paths it may include."""
    result = {}
    for name, (_, uses) in layers.items():
        names, paths, todo = set(), set(), list(uses)
        while todo:
            use = todo.pop()
            if use in layers:
                if use not in names:
                    names.add(use)
                    todo.extend(layers[use][1])
            else:
                paths.add(use)
        result[name] = (names, paths)
    return result


def source_files(root, layers):
    """Every header and source of the layers: path -> (layer, [(line number, include)])."""
    folders = sorted({m.split("/")[0] for members, _ in layers.values() for m in members})
    files = {}
    for folder in folders:
        for dirpath, _, names in os.walk(os.path.join(root, folder)):
            for f in sorted(names):
                if not f.endswith((".cpp", ".h")):
                    continue
                path = os.path.relpath(os.path.join(dirpath, f), root)
                own = layer_of(path, layers)
                if own is None:
                    continue
                includes = []
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        m = INCLUDE.match(line)
                        if m and "/" in m.group(1):
                            includes.append((number, m.group(1)))
                files[path] = (own, includes)
    return files


def may_include(own, target, layers, allowed):
    theirs = layer_of(target, layers)
    if theirs is None or theirs == own:
        return True
    names, paths = allowed[own]
    if theirs in names:
        return True
    return any(target == p or (p.endswith("/") and target.startswith(p)) for p in paths)


def write_views(folder, root, layers, allowed, files, dirty):
    os.makedirs(folder, exist_ok=True)
    for name in layers:
        view = os.path.join(folder, name)
        wanted = {p for p, (own, _) in files.items()
                  if p.endswith(".h") and may_include(name, p, layers, allowed)}
        todo = list(wanted)
        while todo:  # what an allowed header includes must be found too
            for _, target in files.get(todo.pop(), (None, []))[1]:
                if target in files and target not in wanted:
                    wanted.add(target)
                    todo.append(target)
        present = set()
        for dirpath, _, names in os.walk(view):
            for f in names:
                present.add(os.path.relpath(os.path.join(dirpath, f), view))
        for stale in present - wanted:
            os.remove(os.path.join(view, stale))
        for header in wanted - present:
            link = os.path.join(view, header)
            os.makedirs(os.path.dirname(link), exist_ok=True)
            os.symlink(os.path.join(root, header), link)
    clean = [name for name in layers if name not in dirty]
    text = "\n".join(clean) + "\n"
    out = os.path.join(folder, "clean.txt")
    if not os.path.exists(out) or open(out).read() != text:
        with open(out, "w") as f:
            f.write(text)


def main(argv):
    report = "--report" in argv
    args = [a for a in argv[1:] if a != "--report"]
    views = None
    if "--views" in args:
        at = args.index("--views")
        views = os.path.abspath(args[at + 1])
        del args[at:at + 2]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    layers = read_table(os.path.join(root, "cmake", "layers.txt"))
    broken = table_problems(layers)
    for line in broken:
        print(line)
    if broken:
        print(f"{len(broken)} entries of cmake/layers.txt give a folder two layers")
        return 1
    if not views:
        for line in readme_problems(root, layers):
            print(line)
            return 1
    allowed = allowances(layers)
    files = source_files(root, layers)
    problems = collections.defaultdict(list)
    for path, (own, includes) in sorted(files.items()):
        for number, target in includes:
            if not may_include(own, target, layers, allowed):
                theirs = layer_of(target, layers)
                problems[(own, theirs)].append(f"{path}:{number}: includes {target}")
    if views:
        write_views(views, root, layers, allowed, files, {own for own, _ in problems})
        return 0
    total = sum(len(v) for v in problems.values())
    for (own, theirs), lines in sorted(problems.items()):
        print(f"{own} -> {theirs}: {len(lines)}")
        for line in lines:
            print("    " + line)
    if total:
        print(f"{total} includes break the layers (table: cmake/layers.txt)")
    return 0 if report or total == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
