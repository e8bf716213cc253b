#!/usr/bin/env bash
# Start-up time from exec to the first document loaded in the main web view,
# for the program's own start-up path and for a minimal WebKitGTK program, with
# the peak RSS of each. Run from the repository after a build in build/:
#   xvfb-run -a -s '-screen 0 1920x1080x24' bash bench/startup.sh
set -euo pipefail
cd "$(dirname "$0")/.."
site=$(mktemp -d)
echo '<!doctype html><title>t</title><p>tiny</p>' > "$site/index.html"
port=47899
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site" >/dev/null 2>&1 &
server=$!
trap 'kill $server; rm -rf "$site" "${home:-}"' EXIT
home=$(mktemp -d)
export HOME=$home XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config
url="http://127.0.0.1:$port/"
probe=build/bench/quilmare_startup_probe
minimal=build/bench/minimal_webkit
"$probe" "$url"  # warm the page cache of the binaries and the engine
hyperfine --warmup 3 --runs 30 --export-json "${TMPDIR:-/tmp}/startup.json" \
  -n quilmare "$probe $url" -n minimal-webkit "$minimal $url"
for program in "$probe" "$minimal"; do
  /usr/bin/time -f "$(basename "$program") peak RSS: %M KiB" "$program" "$url"
done
