#!/usr/bin/env bash
# Fails, naming file and line, on an include in src/ that runs upward through
# the layers, and on a system header (SDL, OpenGL, epoxy, FreeType, fontconfig,
# iconv, libpng, POSIX) included outside src/platform. Tools and benchmarks are
# outside the rule.
#
# Layers, lowest first; a file may include from its own layer and those below:
#   1 platform skeleton   2 core   3 graphics input sound   4 gui
#   5 script scenes       6 kari   7 app
set -euo pipefail
cd "$(dirname "$0")/.."

git ls-files -co --exclude-standard -- 'src/*.h' 'src/*.hpp' 'src/*.cpp' 'src/*.c' 'src/*.inc' |
  xargs -r -d '\n' grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' |
  awk '
BEGIN {
    split("platform:1 skeleton:1 core:2 graphics:3 input:3 sound:3 gui:4 script:5 scenes:5 kari:6 app:7", pairs, " ")
    for (i in pairs) { split(pairs[i], kv, ":"); level[kv[1]] = kv[2] }
    # Headers of the systems that only the platform layer may see.
    sysre = "^(SDL2?/|SDL[_.]|GL/|GLES|KHR/|epoxy/|ft2build\\.h|freetype/|FT_|fontconfig/|iconv\\.h|png\\.h|pngconf\\.h|" \
             "unistd\\.h|fcntl\\.h|dirent\\.h|dlfcn\\.h|pthread\\.h|poll\\.h|pwd\\.h|grp\\.h|termios\\.h|signal\\.h|" \
             "spawn\\.h|syslog\\.h|libgen\\.h|sched\\.h|semaphore\\.h|sys/|arpa/|netinet/|net/|linux/|X11/|wayland)"
    bad = 0
}
{
    # grep -Hn: file:line:text
    file = $0; sub(/:.*/, "", file)
    rest = substr($0, length(file) + 2)
    line = rest; sub(/:.*/, "", line)
    text = substr(rest, length(line) + 2)
    split(file, parts, "/")
    layer = parts[2]
    if (!(layer in level)) next
    if (match(text, /[<"][^>"]+[>"]/) == 0) next
    target = substr(text, RSTART + 1, RLENGTH - 2)
    quoted = substr(text, RSTART, 1) == "\""
    if (layer != "platform" && target ~ sysre) {
        printf "%s:%s: system header <%s> outside src/platform\n", file, line, target
        bad = 1
        next
    }
    if (!quoted) next
    top = target; sub(/\/.*/, "", top)
    if (top == target || !(top in level)) next
    if (level[top] > level[layer] || (level[top] == level[layer] && level[top] == 1 && top != layer)) {
        printf "%s:%s: %s (layer %d) includes \"%s\" of %s (layer %d)\n", file, line, layer, level[layer], target, top, level[top]
        bad = 1
    }
}
END { exit bad }
' || { echo "check_layers: includes that break the layers (see above)" >&2; exit 1; }
echo "check_layers: every include runs downward"
