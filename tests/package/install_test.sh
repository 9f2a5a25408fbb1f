#!/usr/bin/env bash
# Installs the built program into a fresh prefix and packs it as a Debian package, then checks
# what a user and the desktop get: a launcher on the PATH, a program folder nobody can write, a
# valid desktop entry, icons and AppStream metadata, and package dependencies on the libraries the
# program really links.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

[ -L "$prefix/bin/lorvanta" ] || fail "bin/lorvanta is not a link"
[ "$(readlink -f "$prefix/bin/lorvanta")" = "$(readlink -f "$prefix/lib/lorvanta/lorvanta")" ] ||
  fail "bin/lorvanta does not lead to the program"
[ -x "$prefix/lib/lorvanta/lorvanta" ] || fail "the program is not executable"
[ -f "$prefix/lib/lorvanta/Lorvanta.tpl" ] || fail "the template is missing"
writable=$(find "$prefix/lib/lorvanta" -perm /222 | head -n 3)
[ -z "$writable" ] || fail "the program folder can be written: $writable"
[ -z "$(find "$prefix/lib/lorvanta" -name 'Users*.dat')" ] || fail "a user database was installed"
# Libraries for rare paths are loaded when needed, never resolved at every start: the downloads'
# libcurl by the program, the older files' libmdb and GLib by the reader's module beside it.
for program in "$prefix/lib/lorvanta/lorvanta" "$prefix"/lib/lorvanta/Activities/*.exe; do
  ! readelf -d "$program" | grep -E "NEEDED.*(libcurl|libmdb|libglib)" ||
    fail "$(basename "$program") links a library it loads only when needed"
done
readelf -d "$prefix/lib/lorvanta/lib/lorvanta-jet-reader.so" | grep -q "NEEDED.*libmdb" ||
  fail "the reader's module does not link libmdb"

# A second install over the first (an update) works although the folder is read-only.
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "a second install failed"

app=example.lorvanta.German
desktop-file-validate "$prefix/share/applications/$app.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/$app.metainfo.xml" >/dev/null ||
  fail "AppStream metadata"
[ -f "$prefix/share/icons/hicolor/scalable/apps/$app.svg" ] || fail "scalable icon"
for size in 16 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$app.png
  [ -f "$icon" ] || fail "icon ${size}x${size}"
  file "$icon" | grep -q "$size x $size" || fail "icon ${size}x${size} has another size"
done

# The Debian package.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >/dev/null) ||
  fail "cpack"
deb=$(ls "$work"/deb/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for need in libqt6widgets6 libqt6svg6 libsqlite3-0 libsdl2-2.0-0 libcurl4 libmdb3 fonts-liberation2; do
  grep -q "$need" <<<"$depends" || fail "the package does not depend on $need: $depends"
done
listing=$(dpkg-deb -c "$deb")
for path in ./usr/bin/lorvanta ./usr/lib/lorvanta/lorvanta ./usr/lib/lorvanta/Lorvanta.tpl \
            ./usr/lib/lorvanta/lib/liblrv-classroom.so \
            ./usr/lib/lorvanta/lib/lorvanta-jet-reader.so \
            ./usr/share/applications/$app.desktop ./usr/share/metainfo/$app.metainfo.xml; do
  grep -q " $path" <<<"$listing" || fail "the package lacks $path"
done
! grep -q "Users.dat" <<<"$listing" || fail "the package ships a user database"
echo "install and package: ok"
