#!/usr/bin/env bash
# Installs the built editions into one fresh prefix and packs them as Debian packages, then checks
# what a user and the desktop get for each: a launcher on the PATH, a program folder nobody can
# write, a valid desktop entry, icons and AppStream metadata, package dependencies on the libraries
# the program really links, and that each edition starts beside the others with its own data.
# usage: install_test.sh <build folder> <program code>...
set -euo pipefail
build=$1
shift
codes=("$@")
work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
[ ${#codes[@]} -ge 1 ] || fail "no edition named"

# The editions' names, as cmake/editions.cmake gives them.
package_of() {
  case $1 in
    lrvspa) echo spanish ;; lrvfre) echo french ;; lrvger) echo german ;; lrvita) echo italian ;;
    lrveng) echo ingles ;; lrvfra) echo frances ;; lrvale) echo aleman ;; lrvito) echo italiano ;;
    *) fail "unknown program code $1" ;;
  esac
}
app_id_of() { local p; p=$(package_of "$1"); echo "example.lorvanta.${p^}"; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

for code in "${codes[@]}"; do
  name=lorvanta-$(package_of "$code")
  folder=$prefix/lib/$name
  [ -L "$prefix/bin/$name" ] || fail "bin/$name is not a link"
  [ "$(readlink -f "$prefix/bin/$name")" = "$(readlink -f "$folder/lorvanta")" ] ||
    fail "bin/$name does not lead to its program"
  [ -x "$folder/lorvanta" ] || fail "$name: the program is not executable"
  [ -f "$folder/Lorvanta.tpl" ] || fail "$name: the template is missing"
  [ -x "$folder/Activities/Flashcards.exe" ] || fail "$name: the activities are missing"
  [ -n "$(find "$folder" -name "*.${code#lrv}" | head -n 1)" ] ||
    fail "$name: no subjects of its own (*.${code#lrv})"
  writable=$(find "$folder" -perm /222 | head -n 3)
  [ -z "$writable" ] || fail "the program folder can be written: $writable"
  [ -z "$(find "$folder" -name 'Users*.dat')" ] || fail "$name: a user database was installed"
  # Libraries for rare paths are loaded when needed, never resolved at every start: the downloads'
  # libcurl by the program, the older files' libmdb and GLib by the reader's module beside it.
  for program in "$folder/lorvanta" "$folder"/Activities/*.exe; do
    ! readelf -d "$program" | grep -E "NEEDED.*(libcurl|libmdb|libglib)" ||
      fail "$name: $(basename "$program") links a library it loads only when needed"
  done
  readelf -d "$folder/lib/lorvanta-jet-reader.so" | grep -q "NEEDED.*libmdb" ||
    fail "$name: the reader's module does not link libmdb"

  app=$(app_id_of "$code")
  desktop-file-validate "$prefix/share/applications/$app.desktop" || fail "desktop entry $app"
  grep -qx "Exec=$name" "$prefix/share/applications/$app.desktop" || fail "$app starts another program"
  appstreamcli validate --no-net "$prefix/share/metainfo/$app.metainfo.xml" >/dev/null ||
    fail "AppStream metadata $app"
  [ -f "$prefix/share/icons/hicolor/scalable/apps/$app.svg" ] || fail "scalable icon $app"
  for size in 16 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$app.png
    [ -f "$icon" ] || fail "icon ${size}x${size} of $app"
    file "$icon" | grep -q "$size x $size" || fail "icon ${size}x${size} has another size"
  done
done

# A second install over the first (an update) works although the folders are read-only.
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "a second install failed"

# Each edition starts from its launcher as a new user would, beside the others: each runs as its
# own program (its own lock in the runtime folder), and none ends at start-up.
home=$work/home
mkdir -p "$home"/{config,data,runtime}
chmod 700 "$home/runtime"
pids=()
for code in "${codes[@]}"; do
  name=lorvanta-$(package_of "$code")
  env -i PATH="$prefix/bin:/usr/bin:/bin" HOME="$home" XDG_CONFIG_HOME="$home/config" \
    XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen \
    SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 LANG=C.UTF-8 \
    "$name" >"$work/$code.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 300); do
    [ -e "$home/runtime/lorvanta-$code.lock" ] && break
    sleep 0.1
  done
  [ -e "$home/runtime/lorvanta-$code.lock" ] || { cat "$work/$code.log" >&2; fail "$name did not start"; }
done
sleep 2
for k in "${!codes[@]}"; do
  kill -0 "${pids[$k]}" 2>/dev/null ||
    { cat "$work/${codes[$k]}.log" >&2; fail "lorvanta-$(package_of "${codes[$k]}") ended at start-up"; }
done
kill "${pids[@]}"
wait "${pids[@]}" 2>/dev/null || true

# The Debian packages: one per edition.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >/dev/null) ||
  fail "cpack"
for code in "${codes[@]}"; do
  name=lorvanta-$(package_of "$code")
  app=$(app_id_of "$code")
  deb=$(ls "$work"/deb/"${name}"_*.deb) || fail "no package $name"
  [ "$(dpkg-deb -f "$deb" Package)" = "$name" ] || fail "$deb is not the package $name"
  depends=$(dpkg-deb -f "$deb" Depends)
  for need in libqt6widgets6 libqt6svg6 libsqlite3-0 libsdl2-2.0-0 libcurl4 libmdb3 fonts-liberation2; do
    grep -q "$need" <<<"$depends" || fail "$name does not depend on $need: $depends"
  done
  listing=$(dpkg-deb -c "$deb")
  for path in ./usr/bin/$name ./usr/lib/$name/lorvanta ./usr/lib/$name/Lorvanta.tpl \
              ./usr/lib/$name/lib/liblrv-classroom.so \
              ./usr/lib/$name/lib/lorvanta-jet-reader.so \
              ./usr/share/applications/$app.desktop ./usr/share/metainfo/$app.metainfo.xml; do
    grep -q " $path" <<<"$listing" || fail "$name lacks $path"
  done
  ! grep -q "Users.dat" <<<"$listing" || fail "$name ships a user database"
  # Nothing of another edition: the packages install beside each other.
  others=$(grep -E "lorvanta-|example\.lorvanta\." <<<"$listing" | grep -v -e "$name" -e "$app" || true)
  [ -z "$others" ] || fail "$name holds files of another edition: $(head -n 3 <<<"$others")"
done
echo "install and package (${codes[*]}): ok"
