#!/usr/bin/env bash
# How besedka-server does with many conversations at once, next to itself
# with one and to besedka-cli, in one run.
#
#   bench/server_bench.sh [--rows N] [--conversations C] [--turns T]
#                         [--lookup-every L] [--single-turns S] [--cli-turns K]
#                         [--idle N] [--idle-seconds S] [--server PROGRAM]
#
# Builds the Release programs (in build-bench, or $BESEDKA_BENCH_BUILD),
# makes a knowledge base of N rows (100 000) with gen_base, and on a fresh
# copy of it for each part:
#   besedka-cli     K learning turns (20) in a pipe, as bench/run.sh times
#                   them (cli_bench);
#   one at a time   the server with one conversation: S learning turns (40),
#                   each sent when the last is answered (server_bench), then
#                   10 lookups;
#   C at once       the server with C conversations (64) sending at once, T
#                   turns each (40): every L-th (4) a phrase the knowledge
#                   base answers (a lookup), the others new words that it
#                   learns; learning turns a second, the 50th and 99th
#                   percentiles of each kind's time from phrase to reply, and
#                   the saves seen in Base/: how many learning turns each
#                   carried, and where a batch's time goes (the engine
#                   applying its turns in memory, the files written, the
#                   first reply out);
#   without HTTP    the server's core alone (hub_bench), C conversations at
#                   once, 10 learning turns each, with timestamps on its
#                   engine thread: a batch's first turn, each further turn,
#                   its save, and how many files it read again; then N
#                   conversations opened in it, each after one exchange: what
#                   the heap has in use for them, and what is resident;
#   idle            the server after warming up with no conversation open,
#                   then with N (1000) each opened with one lookup turn: its
#                   memory (Pss and private from /proc/PID/smaps_rollup, and
#                   VmRSS) and the share of a core it uses at rest over S s
#                   (30), from /proc/PID/task/*/schedstat, with the times its
#                   threads woke up.
# --server times another build of besedka-server (say, a change under way)
# against this one's besedka-cli and clients.
# The server is started with --turns-per-second 1000 (every person of the
# benchmark has an address of its own, but one conversation alone sends
# faster than the default 5 a second).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BESEDKA_BENCH_BUILD:-$root/build-bench}
rows=100000
conversations=64
turns=40
lookup_every=4
single_turns=40
cli_turns=20
idle=1000
idle_seconds=30
server=
usage="usage: bench/server_bench.sh [--rows N] [--conversations C] [--turns T] [--lookup-every L]
       [--single-turns S] [--cli-turns K] [--idle N] [--idle-seconds S] [--server PROGRAM]"
while (($#)); do
  case $1 in
    --rows) rows=$2; shift ;;
    --conversations) conversations=$2; shift ;;
    --turns) turns=$2; shift ;;
    --lookup-every) lookup_every=$2; shift ;;
    --single-turns) single_turns=$2; shift ;;
    --cli-turns) cli_turns=$2; shift ;;
    --idle) idle=$2; shift ;;
    --idle-seconds) idle_seconds=$2; shift ;;
    --server) server=$(realpath "$2"); shift ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
  shift
done

echo "Building the Release programs in $build ..."
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBESEDKA_GUI=OFF -DBESEDKA_BENCH=ON \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j2 --target besedka-server besedka-cli gen_base cli_bench server_bench \
  hub_bench >/dev/null
bin=$build/bin
server=${server:-$bin/besedka-server}

work=$(mktemp -d "${TMPDIR:-/tmp}/besedka-server-bench-XXXXXX")
server_pid=
stop_server() {
  if [ -n "$server_pid" ]; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=
  fi
}
cleanup() {
  stop_server
  rm -rf "$work"
}
trap cleanup EXIT

# value NAME "text with NAME=123.4": 123.4
value() { sed -n "s/.*\<$1=\([0-9.-]*\).*/\1/p" <<<"$2"; }
fresh() { rm -rf "$work/run"; cp -a "$work/base" "$work/run"; }

# Starts the server on a fresh copy of the knowledge base; $port, $server_pid.
start_server() {
  fresh
  port=$("$bin/server_bench" port)
  "$server" --dir "$work/run" --listen "127.0.0.1:$port" --turns-per-second 1000 \
    2>"$work/server.log" &
  server_pid=$!
  # It says so once its socket listens.
  for ((i = 0; i < 200; i++)); do
    grep -q serving "$work/server.log" && return
    sleep 0.05
  done
  echo "the server did not start: $(cat "$work/server.log")" >&2
  exit 1
}

# client ARGS...: server_bench; when it fails, the server's log follows.
client() {
  "$bin/server_bench" "$@" || {
    echo "server_bench $1 failed; the server's log:" >&2
    cat "$work/server.log" >&2
    exit 1
  }
}
# Connections the kernel dropped because a listening socket's queue was full.
listen_overflows() { awk '/^TcpExt:/ {if (n++) {for (i = 2; i <= NF; i++) v[names[i]] = $i} else for (i = 2; i <= NF; i++) names[i] = $i} END {print v["ListenOverflows"] + 0}' /proc/net/netstat; }

# Each thread's time on a core and waiting for one, in ns: "TID RUN WAIT" lines.
thread_times() {
  for t in /proc/"$server_pid"/task/*; do echo "${t##*/} $(cut -d' ' -f1,2 "$t"/schedstat)"; done
}
# threads_busy BEFORE AFTER: the busiest thread's (the engine's, under
# load) time on a core and waiting for one, then the other threads' together,
# in ms: "RUN WAIT OTHERS-RUN OTHERS-WAIT".
threads_busy() {
  awk 'NR == FNR {run[$1] = $2; wait[$1] = $3; next}
       {r = $2 - run[$1]; w = $3 - wait[$1]; all_r += r; all_w += w; if (r > top_r) {top_r = r; top_w = w}}
       END {printf "%.0f %.0f %.0f %.0f\n", top_r / 1e6, top_w / 1e6, (all_r - top_r) / 1e6, (all_w - top_w) / 1e6}' \
    <(echo "$1") <(echo "$2")
}

# Pss, private and VmRSS of the server in kB: "PSS PRIVATE RSS".
memory_kb() {
  awk '/^Pss:/ {pss = $2} /^Private_(Clean|Dirty):/ {own += $2} /^Rss:/ {rss = $2}
       END {print pss, own, rss}' /proc/"$server_pid"/smaps_rollup
}
# Time on a core in ns, and times run (wake-ups), of all its threads.
cpu_sample() { cat /proc/"$server_pid"/task/*/schedstat | awk '{ns += $1; runs += $3} END {print ns, runs}'; }
# at_rest SECONDS: "CPU-NS WAKE-UPS" of the server over that long.
at_rest() {
  local before after
  before=$(cpu_sample)
  sleep "$1"
  after=$(cpu_sample)
  awk -v b="$before" -v a="$after" 'BEGIN {split(b, x, " "); split(a, y, " "); print y[1] - x[1], y[2] - x[2]}'
}

echo
echo "$(date -u +%Y-%m-%d), $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores," \
  "Linux $(uname -r), $(df -T "$work" | awk 'NR == 2 {print $2}') in $(dirname "$work")"
lookups=$((conversations * turns / (lookup_every > 0 ? lookup_every : turns) + idle + 2))
"$bin/gen_base" "$work/base" "$rows" $((cli_turns + 3 > lookups ? cli_turns + 3 : lookups)) >/dev/null

# What runs now, for a run that takes minutes.
step() { echo "  ... $*" >&2; }

# besedka-cli, learning turns.
step "besedka-cli"
fresh
out=$("$bin/cli_bench" "$bin/besedka-cli" "$work/run" "$work/run/learn.txt" "$cli_turns")
cli_ms=$(value median_ms "$out")

# The server, one conversation.
step "the server, one conversation"
start_server
single=$(client turns "$port" "$work/run" 1 "$single_turns" 0)
alone=$(client turns "$port" "$work/run" 1 10 1)
stop_server

# The server, many conversations at once.
step "the server, $conversations conversations at once"
start_server
overflows=$(listen_overflows)
threads_before=$(thread_times)
many=$(client turns "$port" "$work/run" "$conversations" "$turns" "$lookup_every")
read -r engine_run engine_wait others_run others_wait <<<"$(threads_busy "$threads_before" "$(thread_times)")"
overflows=$(($(listen_overflows) - overflows))
stop_server

# Its core alone, with timestamps on the engine thread.
step "its core without HTTP"
fresh
core=$("$bin/hub_bench" "$work/run" "$conversations" 10 2>/dev/null)
fresh
held=$("$bin/hub_bench" "$work/run" idle "$idle")

# The server at rest: warmed up with nothing open, then with $idle
# conversations open. The pauses let the server's workers see their
# connections closed and go back to waiting.
step "the server at rest, $((10 + idle_seconds)) s"
start_server
# Twice: the second round still finds worker threads that never served.
client warm "$port" "$work/run" "$conversations"
client warm "$port" "$work/run" "$conversations"
sleep 3
read -r pss0 own0 rss0 <<<"$(memory_kb)"
read -r ns0 wakes0 <<<"$(at_rest 10)"
client idle "$port" "$work/run" "$idle"
sleep 3
read -r pss1 own1 rss1 <<<"$(memory_kb)"
read -r ns1 wakes1 <<<"$(at_rest "$idle_seconds")"
open=$(ls /proc/"$server_pid"/task | wc -l)
stop_server

learned=$(value learned_rows "$many")
taught=$(value learn_turns "$many")
[ "$learned" = "$taught" ] ||
  echo "warning: $taught learning turns, but the knowledge base grew by $learned rows" >&2

single_rate=$(value learn_per_s "$single")
single_ms=$(value learn_p50_ms "$single")
awk -v rows="$rows" -v c="$conversations" -v t="$turns" -v l="$lookup_every" \
  -v cli_ms="$cli_ms" -v single_rate="$single_rate" -v single_ms="$single_ms" \
  -v single_p99="$(value learn_p99_ms "$single")" \
  -v rate="$(value learn_per_s "$many")" -v learn_p50="$(value learn_p50_ms "$many")" \
  -v learn_p99="$(value learn_p99_ms "$many")" -v lookup_p50="$(value lookup_p50_ms "$many")" \
  -v lookup_p99="$(value lookup_p99_ms "$many")" -v saves="$(value saves "$many")" \
  -v per_save="$(value turns_per_save "$many")" \
  -v apply_ms="$(value apply_ms "$many")" -v write_ms="$(value write_ms "$many")" \
  -v reply_ms="$(value reply_ms "$many")" -v share="$(value save_share "$many")" \
  -v single_apply="$(value apply_ms "$single")" -v single_write="$(value write_ms "$single")" \
  -v single_reply="$(value reply_ms "$single")" \
  -v alone_ms="$(value lookup_p50_ms "$alone")" -v core_rate="$(value turns_per_s "$core")" \
  -v core_batch="$(value turns_per_batch "$core")" -v core_first="$(value first_turn_ms "$core")" \
  -v core_turn="$(value turn_ms "$core")" -v core_save="$(value save_ms "$core")" \
  -v core_apply="$(value apply_share "$core")" -v core_saving="$(value save_share "$core")" \
  -v core_reads="$(value reads_per_batch "$core")" -v core_read_ms="$(value read_ms "$core")" \
  -v copy_ms="$(value copy_ms "$core")" -v scans_ms="$(value scans_ms "$core")" \
  -v live_open="$(value opened_live_kb "$held")" -v live_talk="$(value talked_live_kb "$held")" \
  -v res_talk="$(value talked_resident_kb "$held")" -v overflows="$overflows" \
  -v span_ms="$(value span_ms "$many")" -v engine_run="$engine_run" \
  -v engine_wait="$engine_wait" -v others_run="$others_run" -v others_wait="$others_wait" \
  -v learned="$learned" -v taught="$taught" -v idle="$idle" -v secs="$idle_seconds" \
  -v pss="$((pss1 - pss0))" -v own="$((own1 - own0))" -v rss="$((rss1 - rss0))" -v rss0="$rss0" \
  -v ns0="$ns0" -v wakes0="$wakes0" -v ns1="$ns1" -v wakes1="$wakes1" -v threads="$open" 'BEGIN {
    printf "knowledge base of %d rows; %d conversations at once, %d turns each", rows, c, t
    if (l > 0) printf ", every %dth a lookup", l
    printf "\n\n"
    fmt = "  %-36s %9s %8s %8s\n"
    printf fmt, "", "learn/s", "p50 ms", "p99 ms"
    printf fmt, "besedka-cli, learning turns", sprintf("%.1f", 1000 / cli_ms), sprintf("%.1f", cli_ms), "-"
    printf fmt, "server, one conversation, learning", sprintf("%.1f", single_rate),
      sprintf("%.1f", single_ms), sprintf("%.1f", single_p99)
    printf fmt, sprintf("server, %d at once, learning", c), sprintf("%.1f", rate),
      sprintf("%.1f", learn_p50), sprintf("%.1f", learn_p99)
    if (l > 0) printf fmt, sprintf("server, %d at once, lookup", c), "-",
      sprintf("%.1f", lookup_p50), sprintf("%.1f", lookup_p99)
    printf fmt, "server, one conversation, lookup", "-", sprintf("%.1f", alone_ms), "-"
    printf fmt, sprintf("its core, no HTTP, %d at once", c), sprintf("%.1f", core_rate), "-", "-"
    printf "\n"
    gfmt = "  %-52s %7.2f   goal %s\n"
    printf gfmt, sprintf("learning turns/s, %d at once / one at a time", c), rate / single_rate, ">= 20"
    printf gfmt, sprintf("learning turns/s, %d at once / besedka-cli", c), rate * cli_ms / 1000, ">= 20"
    printf gfmt, "learning p99 under load / one learning turn alone", learn_p99 / single_ms, "<= 3"
    if (l > 0) printf gfmt, "lookup p99 under load / one learning turn alone", lookup_p99 / single_ms, "<= 1"
    printf gfmt, sprintf("memory of %d idle conversations, MB (Pss)", idle), pss / 1024, "<= 10"
    printf gfmt, sprintf("at rest with them, %% of a core over %d s", secs), ns1 / 1e7 / secs, "< 0.2"
    printf "\n"
    printf "  learned: %d rows for %d learning turns\n", learned, taught
    printf "  a save, one conversation: %.1f ms applying its turn, %.1f writing, %.1f to the reply\n",
      single_apply, single_write, single_reply
    printf "  a save, %d at once: %.1f learning turns; %.1f ms applying them (%.1f a turn), %.1f writing,\n",
      c, per_save, apply_ms, apply_ms / per_save, write_ms
    printf "    %.1f to the first reply; %d saves, the saves %.0f %% of the time\n", reply_ms, saves, share * 100
    printf "  meanwhile (%.1f s of turns, and the warm-up): the engine thread %.1f s on a core, %.1f s waiting\n",
      span_ms / 1000, engine_run / 1000, engine_wait / 1000
    printf "    for one; the server%ss other threads %.1f s on a core, %.1f s waiting\n", "\047", others_run / 1000,
      others_wait / 1000
    printf "  connections dropped meanwhile by a full listening queue (the whole machine): %d\n", overflows
    printf "  its core, %d at once: %.1f learning turns a batch; the first %.1f ms (%.2f files read again a\n",
      c, core_batch, core_first, core_reads
    printf "    batch, %.1f ms), each further one %.1f ms (a whole copy of the knowledge base takes %.1f ms,\n",
      core_read_ms, core_turn, copy_ms
    printf "    the scans of its rows %.1f ms), the save %.1f ms; applying turns %.0f %% of the time, saving %.0f %%\n",
      scans_ms, core_save, core_apply * 100, core_saving * 100
    printf "  idle conversations: Pss %+.1f MB, private %+.1f MB, VmRSS %+.1f MB (of %.1f MB)\n",
      pss / 1024, own / 1024, rss / 1024, rss0 / 1024
    printf "  the same in the core alone: %.1f MB in use in the heap (%.1f once opened), %.1f MB resident\n",
      live_talk / 1024, live_open / 1024, res_talk / 1024
    printf "  at rest (%d threads): none open %.3f %% of a core, %.1f wake-ups/s; %d open %.3f %%, %.1f/s\n",
      threads, ns0 / 1e7 / 10, wakes0 / 10, idle, ns1 / 1e7 / secs, wakes1 / secs
  }'
