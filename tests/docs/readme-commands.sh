#!/usr/bin/env bash
# Runs the README's commands as written, from the source folder, on the
# built tree (the README names it: build). Every command of the README's
# code blocks must be known here: run and checked, or named with the reason
# it is not run (it changes the system, or it is the run that runs this). A
# README command this script does not know fails the test, so a new example
# gets a check when it is written. The label examples run what they say:
# each label named picks the same tests as the label anchored, and some.
#
#   readme-commands.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
cd "$source_dir" || exit 1

scratch=$(mktemp -d)
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# The commands of the README's code blocks (lines indented by four spaces
# after a blank line, or after another such line).
mapfile -t commands < <(awk '
  (blank || inside) && /^    [^ ]/ { inside = 1; sub(/^    /, ""); print; next }
  { inside = 0; blank = ($0 == "") }' README.md)
[ ${#commands[@]} -gt 0 ] || fail "no commands found in README.md"

# A private X server on a display it picks itself (-displayfd), so no other
# server starting or ending beside this test can take or hold its number;
# stopped when the script ends. Sets DISPLAY for what runs after it.
xvfb_pids=()
start_xvfb() {
  local waited=0 number
  Xvfb -displayfd 3 -nolisten tcp 3>"$scratch/display-$1" >/dev/null 2>&1 &
  xvfb_pids+=($!)
  until [ -s "$scratch/display-$1" ] || [ $waited -ge 100 ]; do sleep 0.1; waited=$((waited + 1)); done
  number=$(head -n 1 "$scratch/display-$1")
  [ -n "$number" ] || { fail "Xvfb did not start"; return 1; }
  export DISPLAY=:$number
}

# The quick start, on a private X desktop with a runtime folder of its own
# (one instance per user), with the --trace the README mentions.
quick_start() {
  local out=$scratch/run.txt pid waited=0
  start_xvfb quick-start || return
  mkdir -m 700 "$scratch/runtime"
  XDG_RUNTIME_DIR=$scratch/runtime XDG_CONFIG_HOME=$scratch/config QT_QPA_PLATFORM=xcb \
    setsid bash -c "$1 --trace" >"$out" 2>&1 &
  pid=$!
  # It sets up and builds first (nothing to do on a built tree), then the
  # window reads the simulated mouse: its reply shows on the trace.
  until grep -q "asynchronous read succeed" "$out" || ! kill -0 "$pid" 2>/dev/null || [ $waited -ge 120 ]; do
    sleep 1
    waited=$((waited + 1))
  done
  sleep 1
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    fail "$1 ended (status $?): $(tail -n 5 "$out")"
    return
  fi
  kill -TERM -- "-$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  grep -q "asynchronous read succeed" "$out" || fail "$1 --trace shows no reply from the simulated mouse in ${waited} s: $(head -n 5 "$out")"
  echo "   the window read the simulated mouse after ${waited} s"
}

# What "sudo cmake --install build" puts where the README says, staged.
staged_install() {
  local stage=$scratch/stage file
  if ! DESTDIR=$stage cmake --install build --prefix /usr >"$scratch/install.txt" 2>&1; then
    fail "cmake --install build: $(tail -n 5 "$scratch/install.txt")"
    return
  fi
  for file in usr/bin/mousecfg usr/bin/mousectl usr/share/mousecfg/config.xml usr/share/mousecfg/uires/uires.idx \
              usr/lib/udev/rules.d/70-mousecfg.rules; do
    [ -e "$stage/$file" ] || fail "the install has no /$file, which the README promises"
  done
}

# The session-bus examples, against a mousecfg --simulate on a private X
# desktop and a private session bus; started once, for the first of them.
bus_pid=""
window_pid=""
stop_session() {
  [ -n "$window_pid" ] && kill -TERM -- "-$window_pid" 2>/dev/null && wait "$window_pid" 2>/dev/null
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null
  local pid
  for pid in "${xvfb_pids[@]}"; do kill "$pid" 2>/dev/null; done
}
trap 'stop_session; rm -rf "$scratch"' EXIT
start_session() {
  local waited=0 address
  [ -n "$bus_pid" ] && return 0
  dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$scratch/bus-address" >/dev/null 2>&1 &
  bus_pid=$!
  until [ -s "$scratch/bus-address" ] || [ $waited -ge 100 ]; do sleep 0.1; waited=$((waited + 1)); done
  address=$(head -n 1 "$scratch/bus-address")
  [ -n "$address" ] || { fail "no private session bus"; return 1; }
  export DBUS_SESSION_BUS_ADDRESS=$address
  start_xvfb session || return 1
  mkdir -p -m 700 "$scratch/bus-runtime"
  XDG_RUNTIME_DIR=$scratch/bus-runtime XDG_CONFIG_HOME=$scratch/bus-config QT_QPA_PLATFORM=xcb \
    setsid build/src/app/mousecfg --simulate >"$scratch/window.txt" 2>&1 &
  window_pid=$!
  waited=0
  until gdbus call --session -d org.mousecfg.mousecfg -o /org/mousecfg/Mouse -m org.mousecfg.Mouse1.Info \
          >/dev/null 2>&1 || [ $waited -ge 600 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  [ $waited -lt 600 ] || { fail "mousecfg --simulate never answered on the session bus: $(tail -n 5 "$scratch/window.txt")"; return 1; }
}
session_bus_command() {
  local output
  start_session || return
  if output=$(bash -c "$1" 2>&1); then
    printf '   %s\n' "$output" | head -n 3
  else
    fail "$1: $output"
  fi
}

for command in "${commands[@]}"; do
  echo "== $command"
  case "$command" in
    "./scripts/run")
      quick_start "$command" ;;
    "build/src/cli/mousectl --simulate info")
      if output=$($command 2>&1); then
        printf '%s\n' "$output" | head -n 5
        grep -qi "connect" <<<"$output" || fail "$command printed no connection: $output"
      else
        fail "$command: $output"
      fi ;;
    "sudo cmake --install build")
      staged_install ;;
    "busctl --user call "* | "gdbus call --session "*)
      session_bus_command "$command" ;;
    "cmake -S . -B build -G Ninja -DCMAKE_INSTALL_PREFIX=/usr" | "cmake --build build")
      echo "   not run: configures and builds the tree these tests run in" ;;
    "./scripts/test")
      echo "   not run: it runs this test" ;;
    "./scripts/package")
      echo "   not run: a build of its own; it checks the package with lintian itself" ;;
    "sudo apt install ./build-package/mousecfg_"*".deb" | "sudo udevadm "*)
      echo "   not run: changes the system" ;;
    *)
      fail "the README shows a command this test does not know: $command" ;;
  esac
done

# "ctest --test-dir build -L <label>" for each label the README names.
mapfile -t labels < <(sed -n '/runs one part:/,/and `kernel`/p' README.md | grep -o '`[a-z0-9]*`' | tr -d '`')
[ ${#labels[@]} -gt 0 ] || fail "the README names no test labels"
for label in "${labels[@]}"; do
  as_written=$(ctest --test-dir build -N -L "$label" | grep -c 'Test *#')
  anchored=$(ctest --test-dir build -N -L "^$label\$" | grep -c 'Test *#')
  echo "== ctest --test-dir build -L $label: $as_written tests"
  [ "$as_written" -eq "$anchored" ] || fail "-L $label picks $as_written tests, the label itself has $anchored"
  # The kernel tests are registered only in the kernel build (scripts/test-kernel).
  [ "$as_written" -gt 0 ] || [ "$label" = kernel ] || fail "-L $label picks no test"
done

exit $((failures > 0))
