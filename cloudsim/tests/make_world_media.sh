#!/usr/bin/env bash
# make_world_media.sh PROGRAM WORLDS_FOLDER MEDIA_FOLDER
#
# Starts the simulator program once over each world of the folder, all
# together, with the tests' shared media folder, waits until each is ready
# (its clips made, or found made before) and stops them. The tests' set-up
# runs this before any test, so that the first tests to start a world do not
# each wait for its clips on a machine loaded by all the others.
set -euo pipefail
program="$1"
worlds="$2"
media="$3"
work="$(mktemp -d "${TMPDIR:-/tmp}/world-media.XXXXXX")"
pids=()
stop() {
  [[ ${#pids[@]} -eq 0 ]] || kill "${pids[@]}" 2>/dev/null || true
  wait || true
  rm -rf "$work"
}
trap stop EXIT
mkdir -p "$media"
names=()
for world in "$worlds"/*.json; do
  name="$(basename "$world" .json)"
  "$program" --world "$world" --run-dir "$work/$name" --ready-file "$work/$name.ready" --media-dir "$media" \
    >"$work/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done
for i in "${!names[@]}"; do
  name="${names[$i]}"
  until [[ -s "$work/$name.ready" ]]; do
    if ! kill -0 "${pids[$i]}" 2>/dev/null; then
      echo "the simulator ended before the world $name was ready:" >&2
      cat "$work/$name.log" >&2
      exit 1
    fi
    sleep 0.2
  done
  echo "world $name: its media are in $media"
done
