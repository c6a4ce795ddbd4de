#!/usr/bin/env python3
"""Checks that the library targets form one-way layers and that no file reaches above its own.

Reads the link graph CMake writes with --graphviz and the source folders each library globs
in its CMakeLists.txt. Fails (exit 1) when the graph has a cycle, or when a file of a library
includes a header owned by a library its own does not link (directly or through others): the
offending line is printed as FILE:LINE: #include "...". With --picture it prints the graph as
folders and arrows for the README instead.

    check_layers.py --root REPO --dot BUILD/layers.dot [--picture | --readme README.md [--write]]

--readme checks that the picture between the README's "layers:begin" and "layers:end"
markers is the one the graph gives (--write puts it there), so the README stays true.
"""

import argparse
import os
import re
import sys
from collections import defaultdict

GLOB_RE = re.compile(r"file\(GLOB\s+(\w+)\s+(?:CONFIGURE_DEPENDS\s+)?([^)]*)\)", re.S)
LIB_RE = re.compile(r"add_library\((\w+)\s+(?:STATIC|SHARED|OBJECT)?\s*([^)]*)\)", re.S)
EXE_RE = re.compile(r"add_executable\((\w+)\s+([^)$]*)\)", re.S)
INCLUDE_RE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SKIP_DIRS = {"build", "tests", "bench", "scripts", "resources", "fuzz", "tools", ".git"}


def library_folders(root):
    """Maps a source folder (relative to root) to the library target that compiles it, and a
    file an executable names beside a library's sources (app/main.cpp) to that executable."""
    folders, files = {}, {}
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root)
        top = rel.split(os.sep)[0]
        if top in SKIP_DIRS or top.startswith("build"):
            dirnames[:] = []
            continue
        if "CMakeLists.txt" not in filenames or rel == ".":
            continue
        text = open(os.path.join(dirpath, "CMakeLists.txt"), encoding="utf-8").read()
        globs = {}
        for var, patterns in GLOB_RE.findall(text):
            subs = []
            for pattern in patterns.split():
                pattern = pattern.replace("${CMAKE_CURRENT_SOURCE_DIR}", "")
                sub = os.path.dirname(pattern).strip("/")
                subs.append(os.path.normpath(os.path.join(rel, sub)) if sub else rel)
            globs[var] = subs
        for name, args in LIB_RE.findall(text):
            for var in re.findall(r"\$\{(\w+)\}", args):
                for folder in globs.get(var, []):
                    folders[folder] = name
        for name, sources in EXE_RE.findall(text):
            for source in sources.split():
                files[os.path.normpath(os.path.join(rel, source))] = name
    return folders, files


def read_graph(dot_path):
    """Nodes by label and the edges between them from CMake's graphviz output."""
    labels, edges = {}, defaultdict(set)
    text = open(dot_path, encoding="utf-8").read()
    for node, label in re.findall(r'"(node\d+)"\s*\[\s*label\s*=\s*"([^"]+)"', text):
        labels[node] = label
    for a, b in re.findall(r'"(node\d+)"\s*->\s*"(node\d+)"', text):
        edges[labels.get(a, a)].add(labels.get(b, b))
    return edges


def find_cycle(nodes, edges):
    state, stack = {}, []

    def visit(n):
        state[n] = 1
        stack.append(n)
        for m in sorted(edges.get(n, ())):
            if m not in nodes:
                continue
            if state.get(m) == 1:
                return stack[stack.index(m):] + [m]
            if not state.get(m):
                found = visit(m)
                if found:
                    return found
        stack.pop()
        state[n] = 2
        return None

    for n in sorted(nodes):
        if not state.get(n):
            found = visit(n)
            if found:
                return found
    return None


def reachable(edges, start):
    seen, todo = set(), [start]
    while todo:
        n = todo.pop()
        for m in edges.get(n, ()):
            if m not in seen:
                seen.add(m)
                todo.append(m)
    return seen


def owner_of(header, folders):
    folder = os.path.dirname(os.path.normpath(header))
    return folders.get(folder)


def picture(ours, edges):
    """Each library with the libraries it uses directly, lowest layers first."""
    depth = {}

    def level(n):
        if n not in depth:
            depth[n] = 0
            below = [m for m in edges.get(n, ()) if m in ours]
            depth[n] = 1 + max((level(m) for m in below), default=-1)
        return depth[n]

    lines = []
    for n in sorted(ours, key=lambda n: (level(n), n)):
        direct = sorted(m for m in edges.get(n, ()) if m in ours)
        # Leave out what a direct dependency already brings, so the picture stays readable.
        implied = set()
        for m in direct:
            implied |= reachable(edges, m)
        shown = [m for m in direct if m not in implied]
        lines.append(f"{n:28} -> {', '.join(shown) if shown else '(system libraries only)'}")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--dot", required=True)
    parser.add_argument("--picture", action="store_true")
    parser.add_argument("--readme")
    parser.add_argument("--write", action="store_true")
    args = parser.parse_args()

    folders, executable_files = library_folders(args.root)
    ours = set(folders.values())
    edges = read_graph(args.dot)

    cycle = find_cycle(ours, edges)
    if cycle:
        print("check_layers: the library targets form a cycle: " + " -> ".join(cycle))
        return 1
    if args.picture:
        print(picture(ours, edges))
        return 0
    if args.readme:
        text = open(args.readme, encoding="utf-8").read()
        block = re.search(r"(<!-- layers:begin -->\n```\n)(.*?)(```\n<!-- layers:end -->)", text, re.S)
        if not block:
            print(f"check_layers: {args.readme} has no layers:begin/layers:end block")
            return 1
        wanted = picture(ours, edges) + "\n"
        if block.group(2) == wanted:
            pass
        elif args.write:
            with open(args.readme, "w", encoding="utf-8") as f:
                f.write(text[:block.start(2)] + wanted + text[block.end(2):])
        else:
            print(f"check_layers: the layer picture in {args.readme} is out of date; run\n"
                  f"  scripts/check_layers.py --root . --dot BUILD/layers/layers.dot --readme {args.readme} --write")
            return 1

    failures = 0
    for folder, library in sorted(folders.items()):
        path = os.path.join(args.root, folder)
        for name in sorted(os.listdir(path)):
            if not name.endswith((".h", ".cpp")):
                continue
            target = executable_files.get(os.path.join(folder, name), library)
            allowed = reachable(edges, target) | {target}
            file_path = os.path.join(path, name)
            with open(file_path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE_RE.match(line)
                    if not match:
                        continue
                    owner = owner_of(match.group(1), folders)
                    if owner and owner not in allowed:
                        failures += 1
                        print(f"{os.path.join(folder, name)}:{number}: {line.strip()}  "
                              f"({target} does not link {owner})")
    if failures:
        print(f"check_layers: {failures} include(s) reach above their library")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
