# Timing for the benchmark scripts, sourced by them. `runs` is set by the script that sources it.
now_ns() { date +%s%N; }
# best_of COMMAND...: the fastest of $runs runs, in milliseconds; the runs' own output is dropped.
best_of() {
    local best= start end ms
    for _ in $(seq "$runs"); do
        start=$(now_ns); "$@" >/dev/null 2>&1; end=$(now_ns)
        ms=$(( (end - start) / 1000000 ))
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    echo "$best"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
