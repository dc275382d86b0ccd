# Shared by tools/run, tools/test and tools/bench: where the trees live and how they are configured.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${LUMEKO_JOBS:-$(nproc 2>/dev/null || echo 8)}

configure() { # configure DIR [cmake args...]: applies the options on every run (a tree another tool
  local dir=$1; shift  # configured keeps its cache, but never the other tool's options)
  cmake -S "$top" -B "$dir" -G Ninja "$@" >/dev/null
}
