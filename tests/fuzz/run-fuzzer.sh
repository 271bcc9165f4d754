#!/usr/bin/env bash
# run-fuzzer.sh PROGRAM CORPUS [libFuzzer options...]
# Runs one fuzz target on a temporary copy of its seed corpus, so new inputs never land in the repository.
# Findings (crash-*, leak-*, timeout-*, oom-*) are kept in FUZZ_FINDINGS (default: the build's
# fuzz-findings/<program>/) and the run fails. A unit takes milliseconds; the 60 s per unit only catches a
# real hang, not a unit that a busy machine left waiting.
set -euo pipefail
program=$1
corpus=$2
shift 2
name=$(basename "$program")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus"
cp -r "$corpus"/. "$work/corpus/" 2>/dev/null || true
findings=${FUZZ_FINDINGS:-$(dirname "$program")/fuzz-findings}/$name
mkdir -p "$findings"
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
"$program" -timeout=60 -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 \
  -artifact_prefix="$findings/" "$@" "$work/corpus"
