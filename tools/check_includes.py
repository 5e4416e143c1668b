#!/usr/bin/env python3
"""Checks that each file of src/ includes only headers of its own library and of
the libraries that library links, as the linker checks calls (cmake/arrows.cmake).

Usage: check_includes.py LAYER_MAP SRC_DIR

LAYER_MAP is the build's layers.txt (yunjie_write_layer_map): a line for each
target, of its name, type, folder, sources, the libraries it links and those
it passes on to whatever links it, tab-separated, the lists comma-separated.

A file belongs to the target that compiles it; a header to the target that
compiles the source file of its name beside it, else to the first library
defined in its folder (or the nearest folder above that has one), as do the
sources of another platform's build. A library may use what it links and what
those pass on in turn, but not what they link only for themselves
($<LINK_ONLY:...>). Exits 1 and names each include that crosses another arrow.
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".cpp", ".cc", ".c")
HEADER_SUFFIXES = (".h", ".hpp")
LIBRARY_TYPES = ("STATIC_LIBRARY", "SHARED_LIBRARY", "OBJECT_LIBRARY", "INTERFACE_LIBRARY")


class Target:
    def __init__(self, line):
        fields = line.rstrip("\n").split("\t")
        fields += [""] * (6 - len(fields))
        self.name, self.type, self.folder = fields[0], fields[1], os.path.normpath(fields[2])
        self.sources = [os.path.normpath(os.path.join(self.folder, s)) for s in split(fields[3])]
        self.links = [name for name in split(fields[4]) if not name.startswith("$<")]
        self.passed_on = [name for name in split(fields[5]) if not name.startswith("$<")]


def split(field):
    return [item for item in field.split(",") if item]


class Layers:
    def __init__(self, map_lines, src):
        self.src = os.path.abspath(src)
        self.targets = {}
        self.compiled_by = {}
        self.folder_library = {}
        for line in map_lines:
            if not line.strip():
                continue
            target = Target(line)
            self.targets[target.name] = target
            for source in target.sources:
                self.compiled_by.setdefault(source, target.name)
            if target.type in LIBRARY_TYPES:
                self.folder_library.setdefault(target.folder, target.name)

    def owner(self, path):
        if path in self.compiled_by:
            return self.compiled_by[path]
        stem, suffix = os.path.splitext(path)
        if suffix in HEADER_SUFFIXES:
            for source_suffix in SOURCE_SUFFIXES:
                if stem + source_suffix in self.compiled_by:
                    return self.compiled_by[stem + source_suffix]
        folder = os.path.dirname(path)
        while folder.startswith(self.src):
            if folder in self.folder_library:
                return self.folder_library[folder]
            folder = os.path.dirname(folder)
        return None

    def usable(self, name):
        """The target itself, what it links and what those pass on, in turn."""
        reached = {name}
        waiting = list(self.targets[name].links)
        while waiting:
            library = waiting.pop()
            if library in reached or library not in self.targets:
                continue
            reached.add(library)
            waiting.extend(self.targets[library].passed_on)
        return reached

    def resolve(self, including_file, include):
        for base in (os.path.dirname(including_file), self.src):
            candidate = os.path.normpath(os.path.join(base, include))
            if os.path.isfile(candidate):
                return candidate
        return None


def check(layers):
    faults = []
    includes = 0
    for folder, _, names in sorted(os.walk(layers.src)):
        for file_name in sorted(names):
            if not file_name.endswith(SOURCE_SUFFIXES + HEADER_SUFFIXES):
                continue
            path = os.path.join(folder, file_name)
            owner = layers.owner(path)
            shown = os.path.relpath(path, layers.src)
            if owner is None:
                faults.append("%s belongs to no library" % shown)
                continue
            usable = layers.usable(owner)
            with open(path, encoding="utf-8") as lines:
                for number, line in enumerate(lines, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    includes += 1
                    header = layers.resolve(path, match.group(1))
                    where = "%s:%d (%s)" % (shown, number, owner)
                    if header is None:
                        faults.append('%s includes "%s", which is not in %s' % (where, match.group(1), layers.src))
                        continue
                    header_owner = layers.owner(header)
                    if header_owner not in usable:
                        faults.append('%s includes "%s" of %s, which %s does not link' %
                                      (where, match.group(1), header_owner, owner))
    return faults, includes


def main(argv):
    if len(argv) != 3:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as map_file:
        layers = Layers(map_file.readlines(), argv[2])
    faults, includes = check(layers)
    for fault in faults:
        print("check_includes: " + fault)
    if faults:
        return 1
    print("check_includes: %d includes follow the arrows" % includes)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
