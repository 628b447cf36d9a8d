#!/usr/bin/env bash
# How fast Besedka answers, next to the least file work its turns could do.
#
#   bench/run.sh [--million] [--turns K] [--repeat R] [--no-pieces] [--no-window] [--no-data]
#
# Builds the Release programs (in build-bench, or $BESEDKA_BENCH_BUILD), then
# for knowledge bases of 10 000 and 100 000 rows (and 1 000 000 with
# --million: about 700 MB of temporary disk) made by gen_base:
#   floor ms     io_floor: the file I/O a learning turn cannot avoid (read
#                the knowledge base 3 times, write it twice with flush and
#                rename, read and write a pool), per turn;
#   learn ms     a learning turn of besedka-cli in a pipe, phrase to reply;
#   read+parse   one read and parse of the knowledge base;
#   lookup ms    a turn the knowledge base answers;
#   rest/plain   what the process holds between turns, over the knowledge
#                base's plain-text size;
#   peak/plain   its peak memory during a learning turn, over the same;
#   -own         the same peak less the program's own memory (its peak with a
#                100-row knowledge base: code and libraries, mostly shared);
#   start-up     the window (under Xvfb) from start to the count shown, over
#                one load of the knowledge base (startup_bench; not with
#                --no-window).
# Each figure is the median of R runs (5) of K turns (20) each; the runs of
# the floor and of the program take turns, and each ratio is the median of
# the ratios of runs made one right after the other. Then the Google Benchmark
# pieces: RTF read and write, the lookup scan, the code-page conversion.
# Then (not with --no-data) every besedka-data command on a 100 000-row
# folder next to the least file work it needs (data_floor). Then the window
# with 100 000 rows: its start-up in ms, and the share of a core it uses at
# rest, read from /proc/PID/schedstat over 30 s.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BESEDKA_BENCH_BUILD:-$root/build-bench}
turns=20
repeat=5
million=0
pieces=1
window=1
data=1
idle_seconds=30
while (($#)); do
  case $1 in
    --million) million=1 ;;
    --turns) turns=$2; shift ;;
    --repeat) repeat=$2; shift ;;
    --no-pieces) pieces=0 ;;
    --no-window) window=0 ;;
    --no-data) data=0 ;;
    *)
      echo "usage: bench/run.sh [--million] [--turns K] [--repeat R] [--no-pieces] [--no-window] [--no-data]" >&2
      exit 2
      ;;
  esac
  shift
done

echo "Building the Release programs in $build ..."
targets=(besedka-cli gen_base io_floor cli_bench rtf_bench data_bench)
((data)) && targets+=(besedka-data data_floor)
((window)) && targets+=(besedka startup_bench)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBESEDKA_GUI=$((window ? 1 : 0)) -DBESEDKA_BENCH=ON -DBUILD_TESTING=OFF \
  >/dev/null
cmake --build "$build" -j2 --target "${targets[@]}" >/dev/null
bin=$build/bin

work=$(mktemp -d "${TMPDIR:-/tmp}/besedka-bench-XXXXXX")
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# value NAME "text with NAME=123.4": 123.4
value() { sed -n "s/.*\<$1=\([0-9.]*\).*/\1/p" <<<"$2"; }
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
fresh() { rm -rf "$work/run"; cp -a "$work/base" "$work/run"; }

echo
echo "$(date -u +%Y-%m-%d), $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores," \
  "Linux $(uname -r), $(df -T "$work" | awk 'NR == 2 {print $2}') in $(dirname "$work")"
echo "$turns turns a run, median of $repeat runs"
echo
# The program's own memory, with next to no data.
rm -rf "$work/base"
"$bin/gen_base" "$work/base" 100 $((turns + 3)) >/dev/null
own=$(value peak_kb "$("$bin/cli_bench" "$bin/besedka-cli" "$work/base" "$work/base/learn.txt" "$turns")")
awk -v own="$own" 'BEGIN {printf "the program'"'"'s own memory: %.1f MB (its peak with 100 rows)\n", own / 1024}'
echo
fmt='%9s %8s %8s | %8s %8s %6s | %10s %9s %6s | %10s %10s %6s | %8s\n'
printf "$fmt" rows "file MB" "text MB" "floor ms" "learn ms" ratio "read+parse" "lookup ms" ratio \
  "rest/plain" "peak/plain" "-own" "start-up"
if ((window)); then
  # The window's start-up is measured at every size, on a display of its own.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for ((i = 0; i < 100; i++)); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=:$(cat "$work/display") QT_QPA_PLATFORM=xcb
fi
sizes=(10000 100000)
((million)) && sizes+=(1000000)
for n in "${sizes[@]}"; do
  rm -rf "$work/base"
  plain=$(value plain_kb_bytes "$("$bin/gen_base" "$work/base" "$n" $((turns + 3)))")
  file=$(stat -c %s "$work/base/Base/Words.Dat")
  floors=() parses=() learns=() lookups=() peaks=() rests=() learn_ratios=() lookup_ratios=()
  for ((r = 0; r < repeat; r++)); do
    fresh
    out=$("$bin/io_floor" "$work/run" "$turns")
    floor=$(value floor_ms "$out") parse=$(value read_parse_ms "$out")
    floors+=("$floor") parses+=("$parse")
    fresh
    out=$("$bin/cli_bench" "$bin/besedka-cli" "$work/run" "$work/run/learn.txt" "$turns")
    learn=$(value turn_ms "$out")
    learns+=("$learn") peaks+=("$(value peak_kb "$out")") rests+=("$(value rss_before_kb "$out")")
    fresh
    out=$("$bin/cli_bench" "$bin/besedka-cli" "$work/run" "$work/run/lookup.txt" "$turns")
    lookup=$(value turn_ms "$out")
    lookups+=("$lookup")
    # A ratio from runs made one right after the other, under the same load.
    learn_ratios+=("$(awk "BEGIN {print $learn / $floor}")")
    lookup_ratios+=("$(awk "BEGIN {print $lookup / $parse}")")
  done
  startup=-
  if ((window)); then
    fresh
    startup=$(value ratio "$("$bin/startup_bench" "$work/run" "$repeat" 2>/dev/null)")
  fi
  awk -v n="$n" -v file="$file" -v plain="$plain" -v floor="$(median "${floors[@]}")" \
    -v learn="$(median "${learns[@]}")" -v learn_ratio="$(median "${learn_ratios[@]}")" \
    -v parse="$(median "${parses[@]}")" -v lookup="$(median "${lookups[@]}")" \
    -v lookup_ratio="$(median "${lookup_ratios[@]}")" -v peak="$(median "${peaks[@]}")" \
    -v rest="$(median "${rests[@]}")" -v own="$own" -v startup="$startup" -v fmt="$fmt" 'BEGIN {
      printf fmt, n, sprintf("%.1f", file / 1e6), sprintf("%.1f", plain / 1e6),
        sprintf("%.1f", floor), sprintf("%.1f", learn), sprintf("%.2f", learn_ratio),
        sprintf("%.1f", parse), sprintf("%.2f", lookup), sprintf("%.2f", lookup_ratio),
        sprintf("%.2f", rest * 1024 / plain), sprintf("%.2f", peak * 1024 / plain),
        sprintf("%.2f", (peak - own) * 1024 / plain), startup
    }'
  ((window && n == 100000)) && cp -a "$work/base" "$work/window"
  rm -rf "$work/base" "$work/run"
done

if ((pieces)); then
  echo
  echo "Pieces (Google Benchmark, median of 3; per second: bytes of RTF document or of text, or"
  echo "rows scanned; CPU time):"
  pieces=(--benchmark_min_time=1 --benchmark_repetitions=3 --benchmark_report_aggregates_only=true)
  "$bin/rtf_bench" "${pieces[@]}" \
    --benchmark_filter='BM_ReadRtf$|BM_WriteRtf|BM_Cp1251ToUtf8|BM_Utf8ToCp1251' 2>/dev/null |
    grep '_median'
  "$bin/data_bench" "${pieces[@]}" --benchmark_filter='ReadRtf|WriteRtf|LookUp' 2>/dev/null |
    grep '_median'
fi

if ((data)); then
  echo
  echo "besedka-data at 100 000 rows, each command next to the least file work it needs (data_floor:"
  echo "read and parse the files it touches, encode and save what it writes, copy what it keeps)."
  echo "Median of $repeat runs, each on a fresh copy; goal: at most 3 times the floor."
  d=$work/data
  mkdir -p "$d"
  "$bin/gen_base" "$d/a" 100000 1 1 >/dev/null
  "$bin/gen_base" "$d/b" 100000 1 2 >/dev/null
  rm -f "$d"/{a,b}/*.txt
  files=(Words.Dat W1.Dat W2.Dat Povtor.Dat X.Dat BigString.Dat Pause.Dat Log.Tavrin)
  # A row with an answer, and that answer, for forget-answer.
  (cd "$d/a" && "$bin/besedka-data" show Base/Words.Dat >"$d/words.txt")
  row_answer=$(awk 'NR > 1 && /\^[^;]+;/ {sub(/^[^^]*\^/, ""); sub(/;.*/, ""); print NR - 1 "\t" $0; exit}' \
    "$d/words.txt")
  IFS=$'\t' read -r answered_row answer <<<"$row_answer"
  (cd "$d/a" && "$bin/besedka-data" backup "$d/backup.txt" && "$bin/besedka-data" show Base/W1.Dat >"$d/w1.txt")
  dfmt='  %-24s %9s %9s %6s\n'
  printf "$dfmt" command "ms" "floor ms" ratio
  # data_command LABEL FLOOR-STEPS -- COMMAND...: runs COMMAND in $d/run, a
  # fresh copy of $d/a each time, and data_floor on another fresh copy.
  data_command() {
    local label=$1 steps=() times=() floors=() r start end
    shift
    while [ "$1" != -- ]; do steps+=("$1"); shift; done
    shift
    for ((r = 0; r < repeat; r++)); do
      rm -rf "$d/run" && cp -a "$d/a" "$d/run"
      start=$(date +%s%N)
      (cd "$d/run" && "$@" >"$d/out" 2>&1) || { echo "  $label failed: $(head -c 300 "$d/out")"; return; }
      end=$(date +%s%N)
      times+=("$(awk "BEGIN {print ($end - $start) / 1e6}")")
      rm -rf "$d/run" && cp -a "$d/a" "$d/run"
      floors+=("$(cd "$d/run" && value floor_ms "$("$bin/data_floor" "${steps[@]}")")")
    done
    local t f
    t=$(median "${times[@]}") f=$(median "${floors[@]}")
    printf "$dfmt" "$label" "$(printf %.1f "$t")" "$(printf %.1f "$f")" \
      "$(awk "BEGIN {printf \"%.2f\", $t / $f}")"
  }
  all_read=()
  for f in "${files[@]}"; do all_read+=("r:Base/$f"); done
  restore_save=()
  for f in "${files[@]}"; do restore_save+=("p:Base/$f" "s:Base/$f"); done
  data_command "stats" "${all_read[@]}" -- "$bin/besedka-data" stats
  data_command "check" r:Base/Words.Dat -- "$bin/besedka-data" check
  # A search that finds nothing, which exits 1 as grep does.
  data_command "find" r:Base/Words.Dat r:Base/W1.Dat r:Base/W2.Dat -- \
    sh -c "\"$bin/besedka-data\" find \"нет такого текста\"; [ \$? -eq 1 ]"
  data_command "show Words.Dat" r:Base/Words.Dat w:"$d/shown.txt" -- \
    sh -c "\"$bin/besedka-data\" show Base/Words.Dat >\"$d/shown.txt\""
  # A command that changes files keeps a copy of them first: the floor copies them too.
  data_command "forget-row" r:Base/Words.Dat c:Base/Words.Dat s:Base/Words.Dat -- \
    "$bin/besedka-data" forget-row 5
  data_command "forget-answer" r:Base/Words.Dat c:Base/Words.Dat s:Base/Words.Dat -- \
    "$bin/besedka-data" forget-answer "$answered_row" "$answer"
  data_command "import (50 000 rows)" r:"$d/w1.txt" c:Base/W1.Dat p:Base/W1.Dat s:Base/W1.Dat -- \
    "$bin/besedka-data" import "$d/w1.txt" Base/W1.Dat
  data_command "backup" "${all_read[@]}" w:"$d/backup.txt" -- \
    "$bin/besedka-data" --force backup "$d/backup.txt"
  data_command "restore (empty folder)" r:"$d/backup.txt" "${restore_save[@]}" -- \
    sh -c "rm -rf Base && \"$bin/besedka-data\" --dir . restore \"$d/backup.txt\""
  # The files merge writes hold the rows of both folders (the other's are
  # all new here): the floor saves both (the other's as they are).
  data_command "merge (into 100 000)" r:Base/Words.Dat r:Base/W1.Dat r:Base/W2.Dat \
    r:"$d/b/Base/Words.Dat" r:"$d/b/Base/W1.Dat" r:"$d/b/Base/W2.Dat" \
    c:Base/Words.Dat c:Base/W1.Dat c:Base/W2.Dat s:Base/Words.Dat s:Base/W1.Dat s:Base/W2.Dat \
    s:"$d/b/Base/Words.Dat" s:"$d/b/Base/W1.Dat" s:"$d/b/Base/W2.Dat" -- \
    "$bin/besedka-data" merge "$d/b"
  data_command "tidy" r:Base/Words.Dat c:Base/Words.Dat s:Base/Words.Dat -- \
    "$bin/besedka-data" tidy
  rm -rf "$d"
fi

if ((window)); then
  echo
  echo "The window, under Xvfb, on the 100 000-row knowledge base:"
  out=$("$bin/startup_bench" "$work/window" "$repeat" 2>/dev/null)
  echo "  start-up: $(value startup_ms "$out") ms to the count shown, one load of the file" \
    "$(value load_ms "$out") ms: ratio $(value ratio "$out")"
  # The share of a core the window uses at rest: its CPU time from /proc
  # over $idle_seconds s, once the start-up shake is over.
  (cd "$work/window" && exec "$bin/besedka") 2>/dev/null &
  pid=$!
  sleep 5
  # Time on a core, in ns, of all its threads.
  cpu_ns() { cat /proc/"$pid"/task/*/schedstat | awk '{ns += $1} END {print ns}'; }
  before=$(cpu_ns)
  sleep "$idle_seconds"
  after=$(cpu_ns)
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  awk -v ns="$((after - before))" -v s="$idle_seconds" 'BEGIN {
    printf "  at rest: %.3f %% of a core over %d s (%.1f ms of CPU time)\n", ns / 1e7 / s, s, ns / 1e6
  }'
fi

# Teaching: the whole besedka-data teach of 10 000 lines (half new phrases,
# half questions of rows all over the file, in conversations of five) into
# a 100 000-row knowledge base, next to the learning turn's I/O floor.
cmake --build "$build" -j2 --target besedka-data teach_bench >/dev/null
"$bin/gen_base" "$work/teach" 100000 5000 >/dev/null
out=$("$bin/teach_bench" "$bin/besedka-data" "$bin/io_floor" "$work/teach" "$repeat")
rm -rf "$work/teach"
echo
echo "teach: $(value lines "$out") lines into 100000 rows: $(value teach_ms "$out") ms," \
  "$(value lines_per_s "$out") lines/s, $(value ratio "$out") x the learning turn's floor" \
  "($(value floor_ms "$out") ms)"
