#!/usr/bin/env bash
# Compiles every HLSL file in shaders/ with glslangValidator so the Windows shader sources stay valid
# HLSL. The stage comes from the file name: *_vs.hlsl is a vertex shader, *_ps.hlsl a pixel shader;
# every entry point is "main". glslang checks HLSL only while generating SPIR-V, so it writes one and
# throws it away.
set -euo pipefail

shader_dir="${1:-$(dirname "$0")/../shaders}"
validator="${GLSLANG_VALIDATOR:-glslangValidator}"

if ! command -v "$validator" >/dev/null 2>&1; then
  echo "check-hlsl: $validator not found (Debian package glslang-tools)" >&2
  exit 1
fi

shopt -s nullglob
files=("$shader_dir"/*.hlsl)
if [ ${#files[@]} -eq 0 ]; then
  echo "check-hlsl: no HLSL files in $shader_dir" >&2
  exit 1
fi

out="$(mktemp)"
trap 'rm -f "$out"' EXIT
failed=0
for file in "${files[@]}"; do
  case "$(basename "$file")" in
    *_vs.hlsl) stage=vert ;;
    *_ps.hlsl) stage=frag ;;
    *)
      echo "check-hlsl: $file: cannot tell the stage (name must end in _vs.hlsl or _ps.hlsl)" >&2
      failed=1
      continue
      ;;
  esac
  if ! "$validator" -D -V -S "$stage" -e main -o "$out" "$file" >"$out.log" 2>&1; then
    echo "check-hlsl: $file failed:" >&2
    cat "$out.log" >&2
    failed=1
  fi
  rm -f "$out.log"
done

if [ $failed -eq 0 ]; then
  echo "check-hlsl: ${#files[@]} shaders compiled"
fi
exit $failed
