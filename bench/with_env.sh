#!/bin/sh
# Runs a program with extra environment settings, for scripts that pass the tool's path but not the
# environment: bench/present_pacing.py bench/with_env.sh ... measures the panel window or captures.
#   VIEW_ENV="ZVAPI_SIM_VIEW=1" bench/present_pacing.py bench/with_env.sh 10
# The script's own variables are left as they are; exec keeps the process id the script measures.
set -e
tool="${TOOL:-$(dirname "$0")/../build/default/bin/vrdisptest}"
# shellcheck disable=SC2086  # VIEW_ENV is a list of NAME=value words
exec env ${VIEW_ENV:-} "$tool" "$@"
