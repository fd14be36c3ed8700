#!/usr/bin/env bash
# vornexgen -r against find on a tree over SSHFS to an sshd on 127.0.0.1, where each listing is a
# round trip: the tree (TREE, made by bench/tree.py) is mounted, both walk it in turn, RUNS times.
# The program file goes to a local folder, so that only the walk is over the network.
# Usage: bench/sshfs.sh VORNEXGEN TREE [RUNS]
set -euo pipefail
vornexgen=$(realpath "$1")
tree=$(realpath "$2")
runs=${3:-3}
work=$(mktemp -d)
sshd_pid=
cleanup() {
  fusermount -u "$work/mnt" 2>/dev/null || umount "$work/mnt" 2>/dev/null || :
  [ -z "$sshd_pid" ] || kill "$sshd_pid" 2>/dev/null || :
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/ssh" "$work/mnt" "$work/out" /run/sshd
ssh-keygen -q -t ed25519 -N '' -f "$work/ssh/host"
ssh-keygen -q -t ed25519 -N '' -f "$work/ssh/user"
cp "$work/ssh/user.pub" "$work/ssh/authorized_keys"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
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
sshd_pid=$!
options="-i $work/ssh/user -p $port -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o LogLevel=ERROR -o BatchMode=yes"
for _ in $(seq 600); do
  # shellcheck disable=SC2086
  ssh $options root@127.0.0.1 true 2>/dev/null && break
  sleep 0.1
done
# Without SSHFS's own cache of listings, which one tool's run would otherwise warm for the next;
# the order alternates all the same.
sshfs -o ssh_command="ssh $options" -o dir_cache=no "root@127.0.0.1:$tree" "$work/mnt"
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
timed() { local start end; start=$(date +%s.%N); "$@" >/dev/null; end=$(date +%s.%N); echo "$end - $start" | bc; }
ours=() theirs=()
for run in $(seq "$runs"); do
  if [ $((run % 2)) -eq 1 ]; then
    ours+=("$(timed "$vornexgen" -r -o "$work/out/vornex.prg" "$work/mnt")")
    theirs+=("$(timed find "$work/mnt" -iname '*.asc')")
  else
    theirs+=("$(timed find "$work/mnt" -iname '*.asc')")
    ours+=("$(timed "$vornexgen" -r -o "$work/out/vornex.prg" "$work/mnt")")
  fi
done
o=$(printf '%s\n' "${ours[@]}" | median)
f=$(printf '%s\n' "${theirs[@]}" | median)
echo "over SSHFS: vornexgen -r ${o} s, find -iname '*.asc' ${f} s, ratio $(echo "scale=3; $o / $f" | bc)"
