#!/usr/bin/env bash
# Draws the libraries and programs with their links from CMake's own graph
# into docs/architecture.dot and docs/architecture.svg. With --check it draws
# into a scratch folder and fails when the committed graph is out of date.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake -S "$root" -B "$scratch/build" -G Ninja -DORVANE_BUILD_TESTS=OFF \
    --graphviz="$scratch/targets.dot" >/dev/null
# CMake numbers its nodes in the order it meets them: name them instead, so
# that the file changes only when a link does.
python3 - "$scratch/targets.dot" "$scratch/architecture.dot" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
names = dict(re.findall(r'"(node\d+)" \[ label = "([^"]+)"', text))
shapes = dict(re.findall(r'"(node\d+)" \[ label = "[^"]+", shape = (\w+)', text))
edges = sorted({(names[a], names[b]) for a, b in re.findall(r'"(node\d+)" -> "(node\d+)"', text)
                if a in names and b in names})
# Libraries that reach the widgets stand-in are screens; the rest are models.
links = {}
for a, b in edges:
    links.setdefault(a, set()).add(b)
def reaches_widgets(node, seen=()):
    return node == 'platform' or any(reaches_widgets(n, seen + (node,))
                                     for n in links.get(node, ()) if n not in seen)
out = ['digraph "Orvane" {', '    rankdir = TB;',
       '    node [fontname = "sans", fontsize = 11, style = filled];']
for node in sorted(names.values()):
    shape = next((shapes[k] for k, v in names.items() if v == node), 'box')
    if shape == 'egg':
        colour = '#e5e7eb'  # program
    else:
        colour = '#fde68a' if reaches_widgets(node) else '#dbeafe'
    out.append(f'    "{node}" [shape = {shape}, fillcolor = "{colour}"];')
out += [f'    "{a}" -> "{b}";' for a, b in edges]
out.append('}')
open(sys.argv[2], 'w').write('\n'.join(out) + '\n')
PY

if [[ ${1:-} == --check ]]; then
    if ! diff -u "$root/docs/architecture.dot" "$scratch/architecture.dot"; then
        echo "docs/architecture.dot is out of date: run scripts/architecture-graph.sh" >&2
        exit 1
    fi
    exit 0
fi
cp "$scratch/architecture.dot" "$root/docs/architecture.dot"
dot -Tsvg "$root/docs/architecture.dot" -o "$root/docs/architecture.svg"
