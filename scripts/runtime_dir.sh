# Sourced by the scripts that start Qt programs. Qt wants a private runtime folder (mode 0700)
# in XDG_RUNTIME_DIR and warns on every start without one; a session that has none gets one made
# for this run, removed again at exit (scripts with an EXIT trap of their own call
# kv_runtime_cleanup from it).
kv_runtime_made=
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ] || [ ! -O "$XDG_RUNTIME_DIR" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/kvruntime.XXXXXX")
  export XDG_RUNTIME_DIR
  kv_runtime_made=$XDG_RUNTIME_DIR
fi
kv_runtime_cleanup() { if [ -n "$kv_runtime_made" ]; then rm -rf "$kv_runtime_made"; fi; }
trap kv_runtime_cleanup EXIT
