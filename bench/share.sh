#!/usr/bin/env bash
# A tree on a share far away: served over SSHFS (its cache of listings off) from an sshd on
# 127.0.0.1, through a relay that delays every packet by the round trip asked for. vornexgen -r
# against find and fd with as many threads as vornexgen lists with, alternating runs, medians.
# Usage: bench/share.sh VORNEXGEN TREE RUNS ROUND_TRIP_MS... [--today VORNEXGEN_OF_BEFORE]
set -euo pipefail
vornexgen=$(realpath "$1")
tree=$(realpath "$2")
runs=$3
shift 3
trips=()
today=
while [ $# -gt 0 ]; do
  case $1 in
    --today) today=$(realpath "$2"); shift 2 ;;
    *) trips+=("$1"); shift ;;
  esac
done
here=$(dirname "$(realpath "$0")")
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
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
timed() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
threads=8  # vornexgen's listing threads
printf '| round trip | vornexgen -r |%s find -iname | fd -u -e asc -j%d | vornexgen / fd |%s\n' \
  "${today:+ before |}" "$threads" "${today:+ before / now |}"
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
  names=(ours find fd)
  [ -z "$today" ] || names+=(today)
  declare -A times=()
  for run in $(seq "$runs"); do
    # Each run in another order, so that none is always first after another's.
    count=${#names[@]}
    for i in $(seq 0 $((count - 1))); do
      name=${names[$(((i + run) % count))]}
      case $name in
        ours) t=$(timed "$vornexgen" -r -o "$work/out/vornex.prg" "$work/mnt") ;;
        today) t=$(timed "$today" -r -o "$work/out/before.prg" "$work/mnt") ;;
        find) t=$(timed find "$work/mnt" -iname '*.asc') ;;
        fd) t=$(timed fdfind -u -e asc -j"$threads" . "$work/mnt") ;;
      esac
      times[$name]+="$t "
    done
  done
  if [ -n "$today" ]; then
    cmp "$work/out/vornex.prg" "$work/out/before.prg"  # the same bytes as before
  fi
  m() { printf '%s\n' ${times[$1]} | median; }
  o=$(m ours) f=$(m find) d=$(m fd)
  line="| $trip ms | $o s |"
  [ -z "$today" ] || line+=" $(m today) s |"
  line+=" $f s | $d s | $(echo "scale=2; $o / $d" | bc) |"
  [ -z "$today" ] || line+=" $(echo "scale=1; $(m today) / $o" | bc) |"
  echo "$line"
  unset times
  fusermount -u "$work/mnt"
  kill "${pids[-1]}"
done
