#!/usr/bin/env bash
# Installs what is missing, builds, stages the program folder at build/program/ and starts it.
# Without a display the program runs on a virtual X display; a screenshot taken after start-up is
# saved under build/screenshots/ and the program is stopped again.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps
cmake -S . -B build -G Ninja -DLORVANTA_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"

program=build/program/lorvanta

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program"
fi

echo "run.sh: no display found; starting the program on a virtual X display (Xvfb)."
mkdir -p build/screenshots
shot="$PWD/build/screenshots/startup-$(date +%Y%m%d-%H%M%S).png"
display=":$(( 90 + RANDOM % 100 ))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  DISPLAY="$display" xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done

DISPLAY="$display" "$program" &
app=$!
# Start-up shows the splash, pauses a second, then brings up the login window.
sleep "${LORVANTA_SHOT_DELAY:-5}"
if ! kill -0 "$app" 2>/dev/null; then
  wait "$app" || true
  echo "run.sh: the program ended before the screenshot could be taken." >&2
  exit 1
fi
DISPLAY="$display" import -window root "$shot"
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
echo "$shot"
