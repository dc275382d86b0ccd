# Shared by tools/run, tools/test and tools/bench: where the trees live and how they are configured.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${LUMEKO_JOBS:-$(nproc 2>/dev/null || echo 8)}

configure() { # configure DIR [cmake args...]: configures once; later runs reuse the cache
  local dir=$1; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$top" -B "$dir" -G Ninja "$@" >/dev/null
  fi
}
