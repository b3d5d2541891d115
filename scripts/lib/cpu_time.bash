# Sourced by the scripts that report a build's cost. The CPU time of a
# command is what it and every process under it spent (user + system): the
# shell's `times` counts all descendants once they have been waited for, as
# ninja waits for its compilers. Unlike wall time it hardly depends on how
# many cores there are or how busy the machine is, so it is the figure to
# compare.

# read_children_cpu: sets CHILDREN_CPU to the user + system seconds of every
# finished child of this shell. `times` has to run in this shell itself (a
# $(...) subshell has no children), so its lines go through a file.
read_children_cpu() {
  local file
  file=$(mktemp)
  times >"$file"
  # second line, "0m12.345s 0m1.234s" -> 13.579
  CHILDREN_CPU=$(awk 'NR == 2 { s = 0; for (i = 1; i <= 2; i++) { split($i, t, "m"); sub("s", "", t[2]); s += t[1] * 60 + t[2] } printf "%.1f\n", s }' "$file")
  rm -f "$file"
}

# timed_run <command...>: runs the command (its status is returned) and sets
# RUN_CPU and RUN_WALL to its CPU and wall seconds.
timed_run() {
  local cpu0 wall0 status=0
  read_children_cpu
  cpu0=$CHILDREN_CPU
  wall0=$EPOCHREALTIME
  "$@" || status=$?
  RUN_WALL=$(awk -v a="$wall0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
  read_children_cpu
  RUN_CPU=$(awk -v a="$cpu0" -v b="$CHILDREN_CPU" 'BEGIN { printf "%.1f", b - a }')
  return $status
}
