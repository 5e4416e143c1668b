"""The install tree of `cmake --install`, the manual pages, the desktop entry and icon, the AppStream metainfo, and
the Debian package.

usage: test_install.py SOURCE_DIR BUILD_DIR [TEST_NAME]
The build folder's own install goes into a temporary prefix; the package is built by dpkg-buildpackage from a
clean copy of the checkout (tools/build-deb.sh, without its unit tests) and unpacked with dpkg -x. Python 3 standard library only.
"""

import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import traceback
import xml.etree.ElementTree as ElementTree

GAME_NAME = "云阶叠星谣"
DATA_FILES = [
    "share/man/man6/yunjie.6",
    "share/man/zh_CN/man6/yunjie.6",
    "share/applications/yunjie.desktop",
    "share/icons/hicolor/scalable/apps/yunjie.svg",
    "share/metainfo/org.example.yunjie.metainfo.xml",
]
# What each manual page must tell, in either language: options, sizes, record files, exit statuses, locales.
MAN_FACTS = ["--help", "--version", "110", "60", "30", "云阶叠星谣记录.txt", "云阶叠星谣记录名字.txt", "GBK", "GB18030",
             "UTF-8", "128+n", "Esc"]


# The exit status when every test run was skipped (CTest's SKIP_RETURN_CODE).
SKIP_EXIT = 77


class Failure(Exception):
    pass


class Skip(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def run(command, **kwargs):
    result = subprocess.run(command, capture_output=True, **kwargs)
    check(result.returncode == 0, "%s failed (%d): %s" % (" ".join(command), result.returncode,
                                                          (result.stderr or result.stdout).decode(errors="replace")))
    return result


def files_under(root):
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def project_version(source_dir):
    with open(os.path.join(source_dir, "CMakeLists.txt"), encoding="utf-8") as f:
        match = re.search(r"project\(yunjie\s+VERSION\s+([0-9.]+)", f.read())
    check(match is not None, "CMakeLists.txt names no project version")
    return match.group(1)


def check_version(binary, source_dir):
    result = run([binary, "--version"], stdin=subprocess.DEVNULL, env=dict(os.environ, LC_ALL="C"),
                 start_new_session=True, timeout=10)
    expected = "yunjie (%s) %s\n" % (GAME_NAME, project_version(source_dir))
    check(result.stdout.decode("utf-8", errors="replace") == expected,
          "%s --version printed %r, expected %r" % (binary, result.stdout, expected))


def test_install_puts_the_game_in_bin_and_its_files_in_share(source_dir, build_dir, scratch):
    prefix = os.path.join(scratch, "prefix")
    run(["cmake", "--install", build_dir, "--prefix", prefix])
    found = files_under(prefix)
    expected = set(DATA_FILES) | {"bin/yunjie"}
    check(found == expected, "installed %s; missing %s, not expected %s" %
          (sorted(found), sorted(expected - found), sorted(found - expected)))
    check(os.access(os.path.join(prefix, "bin/yunjie"), os.X_OK), "bin/yunjie is not executable")
    check_version(os.path.join(prefix, "bin/yunjie"), source_dir)


def test_manual_pages_format_without_warnings_and_tell_the_facts(source_dir, build_dir, scratch):
    if shutil.which("groff") is None:
        raise Skip("groff is not installed")
    for page in ["man/man6/yunjie.6", "man/zh_CN/man6/yunjie.6"]:
        path = os.path.join(build_dir, page)
        for width in [58, 78, 118]:
            # Formatting for the terminal, as man does: -z would leave out the warnings of line breaking.
            result = subprocess.run(["groff", "-k", "-ww", "-man", "-Tutf8", "-rLL=%dn" % width, path],
                                    capture_output=True)
            check(result.returncode == 0 and result.stderr == b"",
                  "groff on %s at %d columns: %s" % (page, width, result.stderr.decode(errors="replace")))
        text = re.sub(r".\x08", "", result.stdout.decode("utf-8"))  # overstrikes of bold and underline
        missing = [fact for fact in MAN_FACTS if fact not in text]
        check(not missing, "%s does not tell %s" % (page, missing))
        check("@" not in text, "%s holds a variable that was not configured" % page)
        check(project_version(source_dir) in text, "%s does not show the project's version" % page)
    # In the C locale man formats for the ascii device, which has no Chinese characters: the page must read whole
    # there too, its NAME line first of all (what apropos and whatis show).
    path = os.path.join(build_dir, "man/man6/yunjie.6")
    result = subprocess.run(["groff", "-k", "-ww", "-man", "-Tascii", path], capture_output=True,
                            env=dict(os.environ, LC_ALL="C"))
    check(result.returncode == 0 and result.stderr == b"",
          "groff -Tascii on the English page: %s" % result.stderr.decode(errors="replace"))
    text = re.sub(r".\x08", "", result.stdout.decode("ascii", errors="replace"))
    check("yunjie - a falling-block puzzle game for the text console" in text,
          "the English page's NAME line in ASCII reads: %r" % text[text.find("NAME"):][:120])
    check("\ufffd" not in text, "the English page in ASCII holds bytes that are not ASCII")


def test_desktop_entry_and_icon(source_dir, build_dir, scratch):
    desktop = os.path.join(source_dir, "data/yunjie.desktop")
    if shutil.which("desktop-file-validate") is not None:
        result = subprocess.run(["desktop-file-validate", desktop], capture_output=True)
        check(result.returncode == 0 and not result.stdout.strip(),
              "desktop-file-validate: %s" % result.stdout.decode(errors="replace"))
    else:
        print("desktop-file-validate is not installed: the desktop entry's syntax is not checked")
    with open(desktop, encoding="utf-8") as f:
        entries = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
    for key, value in [("Type", "Application"), ("Exec", "yunjie"), ("Icon", "yunjie"), ("Terminal", "true")]:
        check(entries.get(key) == value, "the desktop entry's %s is %r, expected %r" % (key, entries.get(key), value))
    categories = entries.get("Categories", "").split(";")
    check("Game" in categories and "BlocksGame" in categories, "the desktop entry's categories: %s" % categories)
    root = ElementTree.parse(os.path.join(source_dir, "data/yunjie.svg")).getroot()
    check(root.tag == "{http://www.w3.org/2000/svg}svg" and root.get("viewBox"), "the icon is no scalable SVG image")


def appstream_faults(command):
    """What appstreamcli reports beyond success: its lines of errors, warnings, infos and pedantic hints."""
    result = subprocess.run(command, capture_output=True)
    output = result.stdout.decode(errors="replace") + result.stderr.decode(errors="replace")
    faults = [line.strip() for line in output.splitlines() if re.match(r"\s*[EWIP]: ", line)]
    if result.returncode != 0 and not faults:
        faults = [output.strip()]
    return faults


def test_appstream_metainfo_lists_the_installed_game(source_dir, build_dir, scratch):
    if shutil.which("appstreamcli") is None:
        raise Skip("appstreamcli is not installed")
    metainfo = os.path.join(source_dir, "data/yunjie.metainfo.xml")
    faults = appstream_faults(["appstreamcli", "validate", "--no-net", "--pedantic", metainfo])
    check(not faults, "appstreamcli validate: %s" % faults)
    # The installed tree as a software centre reads it: the metainfo under the name of its id, beside the
    # desktop entry that it launches.
    prefix = os.path.join(scratch, "prefix")
    run(["cmake", "--install", build_dir, "--prefix", prefix])
    faults = appstream_faults(["appstreamcli", "validate-tree", "--no-net", "--pedantic", prefix])
    check(not faults, "appstreamcli validate-tree on the install tree: %s" % faults)

    component = ElementTree.parse(metainfo).getroot()
    lang = "{http://www.w3.org/XML/1998/namespace}lang"

    def texts(tag):
        return {element.get(lang): "".join(element.itertext()).strip() for element in component.findall(tag)}

    component_id = component.findtext("id")
    check(os.path.isfile(os.path.join(prefix, "share/metainfo/%s.metainfo.xml" % component_id)),
          "the metainfo is not installed as share/metainfo/%s.metainfo.xml" % component_id)
    check(texts("name") == {None: "Yunjie", "zh_CN": GAME_NAME}, "the names are %s" % texts("name"))
    check(set(texts("summary")) == {None, "zh_CN"}, "the summaries are %s" % texts("summary"))
    paragraphs = {paragraph.get(lang) for paragraph in component.findall("description/p")}
    check(paragraphs == {None, "zh_CN"}, "the description's paragraphs are in %s" % paragraphs)
    images = [image.text for image in component.findall("screenshots/screenshot/image")]
    check(images and all(image.startswith("https://") for image in images), "the screenshots are %s" % images)
    rating = component.find("content_rating")
    check(rating is not None and rating.get("type") == "oars-1.1", "no OARS content rating")
    # What it names must be what the install puts there.
    binaries = [binary.text for binary in component.findall("provides/binary")]
    check(binaries == ["yunjie"] and os.access(os.path.join(prefix, "bin/yunjie"), os.X_OK),
          "provides/binary names %s" % binaries)
    launchables = [(launchable.get("type"), launchable.text) for launchable in component.findall("launchable")]
    check(launchables == [("desktop-id", "yunjie.desktop")] and
          os.path.isfile(os.path.join(prefix, "share/applications/yunjie.desktop")),
          "the launchables are %s" % launchables)
    releases = [release.get("version") for release in component.findall("releases/release")]
    check(releases[:1] == [project_version(source_dir)], "the newest release is %s, not version %s" %
          (releases[:1], project_version(source_dir)))


def test_debian_package_puts_the_game_in_usr_games(source_dir, build_dir, scratch):
    for tool in ["dpkg-deb", "dpkg-shlibdeps"]:
        if shutil.which(tool) is None:
            raise Skip("%s is not installed" % tool)
    for tool in ["dpkg-buildpackage", "dh"]:
        if shutil.which(tool) is None:
            raise Skip("%s is not installed" % tool)
    package_build = os.path.join(scratch, "build-deb")
    # The unit tests that the Debian build runs are this build's own (-L unit).
    result = run(["sh", os.path.join(source_dir, "tools/build-deb.sh"), package_build],
                 env=dict(os.environ, DEB_BUILD_OPTIONS="nocheck"))
    package = result.stdout.decode().strip()
    version = project_version(source_dir)
    check(os.path.basename(package).startswith("yunjie_%s_" % version), "the package is %s" % package)

    fields = {name: run(["dpkg-deb", "-f", package, name]).stdout.decode().strip()
              for name in ["Package", "Version", "Section", "Depends"]}
    for name, value in [("Package", "yunjie"), ("Version", version), ("Section", "games")]:
        check(fields[name] == value, "the package's %s is %r, expected %r" % (name, fields[name], value))

    root = os.path.join(scratch, "root")
    run(["dpkg", "-x", package, root])
    found = files_under(root)
    # Debian's packages hold their manual pages gzipped.
    expected = {"usr/" + name + (".gz" if name.endswith(".6") else "") for name in DATA_FILES} | {
        "usr/games/yunjie", "usr/share/doc/yunjie/copyright", "usr/share/doc/yunjie/changelog.gz"}
    check(found == expected, "the package holds %s; missing %s, not expected %s" %
          (sorted(found), sorted(expected - found), sorted(found - expected)))
    for page in ["man/man6/yunjie.6", "man/zh_CN/man6/yunjie.6"]:
        with gzip.open(os.path.join(root, "usr/share", page + ".gz")) as packed, \
                open(os.path.join(build_dir, page), "rb") as built:
            check(packed.read() == built.read(), "the package's %s.gz is not the built page" % page)
    binary = os.path.join(root, "usr/games/yunjie")
    check_version(binary, source_dir)
    # A native package's changelog names the package's version in its first entry.
    with gzip.open(os.path.join(root, "usr/share/doc/yunjie/changelog.gz"), "rt", encoding="utf-8") as changelog:
        first = changelog.readline()
    check(first.startswith("yunjie (%s) " % version), "the changelog's first entry is %r, not version %s" %
          (first, version))
    # Debian's libtinfo and C++ runtime are shared, so that their security updates reach the game.
    loaded = run(["ldd", binary]).stdout
    for library in [b"libtinfo.so", b"libstdc++.so"]:
        check(library in loaded, "the package's game does not load %s as a shared library" % library.decode())

    # As Debian's archive checks an upload: the source package, the binary package and the .changes that
    # names them, with no tag at all.
    if shutil.which("lintian") is not None:
        changes = package[:-len(".deb")] + ".changes"
        result = subprocess.run(["lintian", "--pedantic", "-I", "-E", changes], capture_output=True)
        lint = result.stdout.decode()
        check(result.returncode in (0, 1), "lintian did not run on %s (%d): %s" % (
            os.path.basename(changes), result.returncode, result.stderr.decode(errors="replace")))
        check(not lint.strip(), "lintian on %s reports %s" % (os.path.basename(changes), lint.splitlines()))
    else:
        print("lintian is not installed: the package is not linted")

    # CPack's package of a build folder takes its fields, copyright and changelog from debian/ as dh does.
    if shutil.which("cpack") is not None:
        cpack_dir = os.path.join(scratch, "cpack")
        run(["cpack", "-G", "DEB", "-B", cpack_dir, "--config", os.path.join(build_dir, "CPackConfig.cmake")])
        cpack_package = os.path.join(cpack_dir, os.path.basename(package))
        for name in ["Maintainer", "Section", "Priority", "Description"]:
            ours, theirs = (run(["dpkg-deb", "-f", deb, name]).stdout for deb in [cpack_package, package])
            check(ours == theirs, "CPack's package's %s is %r, dh's %r" % (name, ours, theirs))
        cpack_root = os.path.join(scratch, "cpack-root")
        run(["dpkg", "-x", cpack_package, cpack_root])
        for name in ["usr/share/doc/yunjie/copyright", "usr/share/doc/yunjie/changelog.gz"]:
            with open(os.path.join(cpack_root, name), "rb") as ours, open(os.path.join(root, name), "rb") as theirs:
                check(ours.read() == theirs.read(), "CPack's package's %s is not dh's" % name)

    # Every library the binary loads must come from a package that Depends names.
    depends = {re.sub(r"\s*\(.*\)", "", alternative).strip()
               for item in fields["Depends"].split(",") for alternative in item.split("|")}
    libraries = re.findall(r"=> (/\S+)", run(["ldd", binary]).stdout.decode())
    check(libraries, "ldd lists no libraries of %s" % binary)
    for library in libraries:
        owner = subprocess.run(["dpkg", "-S", os.path.realpath(library)], capture_output=True)
        if owner.returncode != 0:
            owner = run(["dpkg", "-S", library])
        names = {entry.split(":")[0] for entry in owner.stdout.decode().split(": ")[0].split(", ")}
        check(names & depends, "%s comes from %s, which Depends (%s) does not name" %
              (library, sorted(names), fields["Depends"]))


def test_windows_icon_holds_every_size_as_png(source_dir, build_dir, scratch):
    if shutil.which("rsvg-convert") is None:
        raise Skip("rsvg-convert is not installed")
    sys.path.insert(0, os.path.join(source_dir, "tools"))
    import svg_to_ico
    icon = os.path.join(scratch, "yunjie.ico")
    run([sys.executable, os.path.join(source_dir, "tools/svg_to_ico.py"), os.path.join(source_dir, "data/yunjie.svg"),
         icon])
    with open(icon, "rb") as f:
        data = f.read()
    reserved, kind, count = struct.unpack_from("<HHH", data)
    check((reserved, kind, count) == (0, 1, len(svg_to_ico.SIZES)), "the icon's header: %r" % ((reserved, kind, count),))
    end = 6 + 16 * count
    for index, size in enumerate(svg_to_ico.SIZES):
        width, height, _, _, planes, bits, length, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * index)
        image = data[offset:offset + length]
        # A PNG's IHDR holds its width and height; an entry's 0 means 256.
        check(image[:8] == b"\x89PNG\r\n\x1a\n", "image %d of the icon is no PNG" % index)
        png_width, png_height = struct.unpack_from(">II", image, 16)
        check((width or 256, height or 256) == (size, size) == (png_width, png_height) and (planes, bits) == (1, 32),
              "image %d: entry %dx%d, PNG %dx%d, expected %d" % (index, width, height, png_width, png_height, size))
        check(offset == end, "image %d starts at %d, not right after the one before (%d)" % (index, offset, end))
        end = offset + length
    check(end == len(data), "the icon's file has %d bytes beyond its images" % (len(data) - end))


TESTS = [
    test_install_puts_the_game_in_bin_and_its_files_in_share,
    test_manual_pages_format_without_warnings_and_tell_the_facts,
    test_desktop_entry_and_icon,
    test_appstream_metainfo_lists_the_installed_game,
    test_debian_package_puts_the_game_in_usr_games,
    test_windows_icon_holds_every_size_as_png,
]


def main():
    if len(sys.argv) not in (3, 4):
        sys.stderr.write(__doc__)
        sys.exit(2)
    source_dir, build_dir = (os.path.abspath(path) for path in sys.argv[1:3])
    only = sys.argv[3] if len(sys.argv) == 4 else None
    failed = []
    skipped = passed = 0
    for test in TESTS:
        if only and only not in test.__name__:
            continue
        scratch = tempfile.mkdtemp(prefix="yunjie-install-")
        try:
            test(source_dir, build_dir, scratch)
            print("ok   %s" % test.__name__)
            passed += 1
        except Skip as skip:
            print("SKIP %s: %s" % (test.__name__, skip))
            skipped += 1
        except Failure as failure:
            failed.append(test.__name__)
            print("FAIL %s: %s" % (test.__name__, failure))
        except Exception:
            failed.append(test.__name__)
            print("ERROR %s:\n%s" % (test.__name__, traceback.format_exc()))
        finally:
            shutil.rmtree(scratch, ignore_errors=True)
    if failed:
        print("%d failed: %s" % (len(failed), ", ".join(failed)))
        sys.exit(1)
    if skipped and not passed:
        sys.exit(SKIP_EXIT)  # CTest shows the test as skipped, not passed


if __name__ == "__main__":
    main()
