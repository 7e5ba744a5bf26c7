# A private X display for the tests, the benchmarks and the package check (sourced, not run).
#
# start_display FOLDER [openbox]
#   Starts Xvfb on a display number the server picks itself (-displayfd, so runs side by side
#   never collide), of the size XVFB_SCREEN gives (default 1024x768x24), keeps the number in
#   FOLDER/display and exports DISPLAY. With "openbox", also
#   a window manager, waited for until it manages the screen. The servers' process ids are
#   appended to the caller's array `pids`, for its own cleanup to end. Fails (1) when Xvfb does
#   not start.
start_display() {
  local folder=$1
  Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp 3>"$folder/display" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$folder/display" ] && break; sleep 0.1; done
  [ -s "$folder/display" ] || return 1
  export DISPLAY=":$(cat "$folder/display")"
  if [ "${2:-}" = openbox ]; then
    openbox --sm-disable >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 50); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      sleep 0.1
    done
  fi
  return 0
}
