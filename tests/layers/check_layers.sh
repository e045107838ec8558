#!/bin/bash
# The engine's layers point one way. A file includes headers of its own layer and the layers
# below it only, and a library links only libraries of lower layers (so no link cycle can form).
#   check_layers.sh ROOT        checks the tree at ROOT; prints every upward include or link
#   check_layers.sh --self-test plants upward includes and links in small trees and expects each
#                               to be caught, and a tree that points down to pass
set -u

# Lowest first; folders on one line are one layer. The resource generators (res/gen) are
# build-time programs like the tools. A lower layer reaches up only through the
# function pointers and interfaces of the core (app/core/scene_contract.h, screen_contract.h) and
# IWinHook (platform/win_hook.h), never by including the folder above.
LAYERS=(
  "platform"
  "archive res"
  "gfx"
  "app/core"
  "sound"
  "scene script"
  "screens"
  "app"
  "platform/sdl platform/headless"
  "tools bench tests fuzz res/gen"
)
# The backends stand in for the platform's interfaces and include nothing else of the engine.
declare -A ONLY=(["platform/sdl"]="platform platform/sdl" ["platform/headless"]="platform platform/headless")
# The libraries and the folder each is built from.
declare -A LIBRARY=(
  [qor_platform]=platform [qor_platform_sdl]=platform/sdl [qor_platform_headless]=platform/headless
  [qor_archive]=archive [qor_res]=res [qor_gfx]=gfx [qor_core]=app/core [qor_sound]=sound
  [qor_scene_script]=scene [qor_screens]=screens [qor_app]=app [qor_writers]=tools
)

declare -A RANK=()
for i in "${!LAYERS[@]}"; do
  for f in ${LAYERS[$i]}; do RANK[$f]=$i; done
done

# The folder of a path: the longest one of the table that it lies in, or nothing.
folder_of() {
  local p=$1 best="" f
  for f in "${!RANK[@]}"; do
    if [[ $p == "$f"/* && ${#f} -gt ${#best} ]]; then best=$f; fi
  done
  printf '%s' "$best"
}

# check ROOT: 0 when every include and link points down.
check() {
  local root=$1 bad=0 file line inc from to
  while IFS=: read -r file line inc; do
    from=$(folder_of "$file")
    to=$(folder_of "$inc")
    [[ -z $from || -z $to || $from == "$to" ]] && continue
    if [[ -n ${ONLY[$from]:-} ]]; then
      if [[ " ${ONLY[$from]} " != *" $to "* ]]; then
        echo "$file:$line: includes $inc, but $from includes only ${ONLY[$from]}"
        bad=1
      fi
    elif (( RANK[$to] > RANK[$from] )); then
      echo "$file:$line: includes $inc of a higher layer ($to above $from)"
      bad=1
    fi
  done < <(cd "$root" && find . -mindepth 1 \( -name build -o -name '.*' \) -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) -print |
             sed 's|^\./||' | sort | xargs -r grep -nH -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
             sed -E 's|^([^:]+):([0-9]+):.*#[[:space:]]*include[[:space:]]*"([^"]+)".*|\1:\2:\3|')

  local cm args target dep
  while IFS=: read -r cm line args; do
    read -r -a args <<< "$args"
    target=${args[0]}
    [[ -z ${LIBRARY[$target]:-} ]] && continue
    from=${LIBRARY[$target]}
    for dep in "${args[@]:1}"; do
      [[ -z ${LIBRARY[$dep]:-} || $dep == "$target" ]] && continue
      to=${LIBRARY[$dep]}
      if (( RANK[$to] >= RANK[$from] )) && [[ -z ${ONLY[$from]:-} || " ${ONLY[$from]} " != *" $to "* ]]; then
        echo "$cm:$line: $target links $dep, which is not below it"
        bad=1
      fi
    done
  done < <(cd "$root" && find . -mindepth 1 \( -name build -o -name '.*' \) -prune -o -type f \( -name CMakeLists.txt -o -name '*.cmake' \) -print |
             sed 's|^\./||' | sort | xargs -r grep -nH -E '^[[:space:]]*(qor_library|target_link_libraries)[[:space:]]*\(' |
             sed -E 's|^([^:]+):([0-9]+):[[:space:]]*[a-z_]+[[:space:]]*\(([^)]*)\).*|\1:\2:\3|; s/\$\{[^}]*\}//g')
  return $bad
}

self_test() {
  local failed=0
  t=$(mktemp -d) || exit 2
  trap 'rm -rf "$t"' EXIT
  # name | file | its text | 0 when it must pass, 1 when it must be caught
  local cases=(
    "down|scene/a.cpp|#include \"gfx/buffer.h\"|0"
    "same layer|script/a.cpp|#include \"scene/msg_window.h\"|0"
    "contract|scene/a.cpp|#include \"app/core/screen_contract.h\"|0"
    "program|tools/a.cpp|#include \"platform/sdl/sdl_backend.h\"|0"
    "up one layer|gfx/a.cpp|#include \"app/core/app_base.h\"|1"
    "scene into shell|scene/a.cpp|#include \"app/seams.h\"|1"
    "core into shell|app/core/a.cpp|  #  include \"app/game_data.h\"|1"
    "engine into backend|scene/a.cpp|#include \"platform/headless/headless.h\"|1"
    "backend into engine|platform/sdl/a.cpp|#include \"gfx/buffer.h\"|1"
    "link down|scene/CMakeLists.txt|qor_library(qor_scene_script \${DIR} qor_sound qor_core)|0"
    "link up|gfx/CMakeLists.txt|qor_library(qor_gfx \${DIR} qor_archive qor_core)|1"
    "link in a cycle|app/core/CMakeLists.txt|target_link_libraries(qor_core PUBLIC qor_app)|1"
  )
  local c name file text want got
  for c in "${cases[@]}"; do
    IFS='|' read -r name file text want <<< "$c"
    rm -rf "$t/tree" && mkdir -p "$t/tree/$(dirname "$file")"
    printf '%s\n' "$text" > "$t/tree/$file"
    if check "$t/tree" > "$t/out"; then got=0; else got=1; fi
    if [[ $got != "$want" ]]; then
      echo "self-test '$name': expected $([[ $want == 1 ]] && echo a failure || echo a pass), got:"
      cat "$t/out"
      failed=1
    elif [[ $want == 1 ]] && ! grep -q "^$file:1:" "$t/out"; then
      echo "self-test '$name': the report does not name $file:1:"
      cat "$t/out"
      failed=1
    fi
  done
  return $failed
}

if [[ ${1:-} == --self-test ]]; then
  self_test
  exit $?
fi
check "${1:?usage: check_layers.sh ROOT | --self-test}"
