#!/usr/bin/env bash
# A tree on a share far away: served over SSHFS (its cache of listings off) from an sshd on
# 127.0.0.1, through a relay that delays every packet by the round trip asked for. vornexgen -r
# against find and fd with as many threads as vornexgen lists with, alternating runs, medians,
# and the time a folder takes, to compare the trees' shapes.
# Usage: bench/share.sh VORNEXGEN TREE[,TREE...] RUNS ROUND_TRIP_MS... [--today VORNEXGEN_OF_BEFORE]
#          [--shim LIBDELAYSHIM] [--threads N] [--data DIR] [--no-find]
#   TREE          a folder, or a shape of bench/tree.py made (once) in DIR, build/bench-data unless
#                 told: balanced=10000/1100 (1,211 folders), wide=8x150 (1,209), deep=200 (400).
#                 A chain's folders are reached one after another, whatever the threads, and
#                 SSHFS sends each path whole, which the SFTP server takes up to 4,096 bytes:
#                 a chain of 2,000 is about as long as it goes, and takes minutes a run
#   --today       vornexgen as built before, too; its file must have the same bytes
#   --shim        bench/delay-shim.cpp, built: vornexgen runs preloaded with it, with its threads
#                 capped at N, and again with none ("no thread", a walk of one thread)
#   --threads N   the threads vornexgen lists with (beyond 8 it starts no more) and fd's -j;
#                 other than 8 only with --shim
#   --no-find     leaves find out, which lists one folder at a time and takes longest
# e.g. bench/share.sh build/release/bin/vornexgen balanced=10000/1100,wide=8x150,deep=200 5 1 5 \
#        --shim build/release/bench/libdelayshim.so
set -euo pipefail
target=1.0  # vornexgen -r against fd, at the same number of threads
vornexgen=$(realpath "$1")
trees=$2
runs=$3
shift 3
trips=()
today=
shim=
threads=8  # vornexgen's listing threads
data=
with_find=true
while [ $# -gt 0 ]; do
  case $1 in
    --today) today=$(realpath "$2"); shift 2 ;;
    --shim) shim=$(realpath "$2"); shift 2 ;;
    --threads) threads=$2; shift 2 ;;
    --data) data=$2; shift 2 ;;
    --no-find) with_find=false; shift ;;
    *) trips+=("$1"); shift ;;
  esac
done
if [ "$threads" != 8 ] && [ -z "$shim" ]; then
  echo "share.sh: --threads other than 8 needs --shim" >&2
  exit 2
fi
here=$(dirname "$(realpath "$0")")
data=${data:-$here/../build/bench-data}
paths=()
IFS=, read -r -a asked <<<"$trees"
for shape in "${asked[@]}"; do
  if [ -d "$shape" ]; then
    paths+=("$(realpath "$shape")")
  else
    mkdir -p "$data"
    made=$(python3 "$here/tree.py" --make "$shape" --data "$data")
    paths+=("$made")
  fi
done
work=$(mktemp -d)
pids=()
cleanup() {
  fusermount -u "$work/mnt" 2>/dev/null || umount "$work/mnt" 2>/dev/null || :
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || :; done
  rm -rf "$work"
}
trap cleanup EXIT
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
mkdir -p "$work/ssh" "$work/mnt" "$work/out" /run/sshd
ssh-keygen -q -t ed25519 -N '' -f "$work/ssh/host"
ssh-keygen -q -t ed25519 -N '' -f "$work/ssh/user"
cp "$work/ssh/user.pub" "$work/ssh/authorized_keys"
port=$(free_port)
cat >"$work/ssh/sshd_config" <<CONFIG
ListenAddress 127.0.0.1
Port $port
HostKey $work/ssh/host
AuthorizedKeysFile $work/ssh/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
UsePAM no
StrictModes no
PidFile $work/ssh/sshd.pid
Subsystem sftp /usr/lib/openssh/sftp-server
CONFIG
/usr/sbin/sshd -D -f "$work/ssh/sshd_config" -E "$work/ssh/sshd.log" </dev/null &
pids+=($!)
f3() { printf '%.3f' "$1"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
timed() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
ours=("$vornexgen")
[ -z "$shim" ] || ours=(env LD_PRELOAD="$shim" VORNEX_BENCH_THREADS="$threads" "$vornexgen")
columns="${shim:+ no thread |}${today:+ before |}$(if $with_find; then echo ' find -iname |'; fi)"
printf '| tree | round trip | vornexgen -r |%s fd -u -e asc -j%d | vornexgen / fd |%s ms a folder |\n' \
  "$columns" "$threads" "${today:+ before / now |}"
verdicts=()
for tree in "${paths[@]}"; do
  folders=$(find "$tree" -type d | wc -l)
  for trip in "${trips[@]}"; do
    relay=$(free_port)
    python3 "$here/delay-relay.py" "$relay" "$port" "$trip" >"$work/relay.out" &
    pids+=($!)
    for _ in $(seq 600); do grep -q ready "$work/relay.out" 2>/dev/null && break; sleep 0.1; done
    options="-i $work/ssh/user -p $relay -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o LogLevel=ERROR -o BatchMode=yes"
    for _ in $(seq 600); do
      # shellcheck disable=SC2086
      ssh $options root@127.0.0.1 true 2>/dev/null && break
      sleep 0.1
    done
    sshfs -o ssh_command="ssh $options" -o dir_cache=no "root@127.0.0.1:$tree" "$work/mnt"
    names=(ours fd)
    ! $with_find || names+=(find)
    [ -z "$shim" ] || names+=(alone)
    [ -z "$today" ] || names+=(today)
    declare -A times=()
    for run in $(seq "$runs"); do
      # Each run in another order, so that none is always first after another's.
      count=${#names[@]}
      for i in $(seq 0 $((count - 1))); do
        name=${names[$(((i + run) % count))]}
        case $name in
          ours) t=$(timed "${ours[@]}" -r -o "$work/out/vornex.prg" "$work/mnt") ;;
          alone) t=$(timed env LD_PRELOAD="$shim" VORNEX_BENCH_THREADS=0 "$vornexgen" -r \
                       -o "$work/out/alone.prg" "$work/mnt") ;;
          today) t=$(timed "$today" -r -o "$work/out/before.prg" "$work/mnt") ;;
          find) t=$(timed find "$work/mnt" -iname '*.asc') ;;
          fd) t=$(timed fdfind -u -e asc -j"$threads" . "$work/mnt") ;;
        esac
        times[$name]+="$t "
      done
    done
    # The same bytes however the tree was walked.
    [ -z "$today" ] || cmp "$work/out/vornex.prg" "$work/out/before.prg"
    [ -z "$shim" ] || cmp "$work/out/vornex.prg" "$work/out/alone.prg"
    # shellcheck disable=SC2086
    m() { printf '%s\n' ${times[$1]} | median; }
    o=$(m ours) d=$(m fd)
    line="| $(basename "$tree"), $folders folders | $trip ms | $(f3 "$o") s |"
    [ -z "$shim" ] || line+=" $(f3 "$(m alone)") s |"
    [ -z "$today" ] || line+=" $(f3 "$(m today)") s |"
    ! $with_find || line+=" $(f3 "$(m find)") s |"
    ratio=$(f3 "$(echo "scale=6; $o / $d" | bc)")
    line+=" $(f3 "$d") s | $ratio |"
    [ -z "$today" ] || line+=" $(printf '%.1f' "$(echo "scale=3; $(m today) / $o" | bc)") |"
    line+=" $(f3 "$(echo "scale=6; 1000 * $o / $folders" | bc)") |"
    echo "$line"
    if [ "$(echo "$ratio <= $target" | bc)" = 1 ]; then verdict=met; else verdict=MISSED; fi
    verdict="vornexgen -r $ratio x fd -j$threads (target $target) $verdict"
    verdicts+=("$(basename "$tree") at $trip ms: $verdict")
    unset times
    fusermount -u "$work/mnt"
    kill "${pids[-1]}"
  done
done
printf '%s\n' "${verdicts[@]}"
