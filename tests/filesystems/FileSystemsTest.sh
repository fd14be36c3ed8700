#!/usr/bin/env bash
# vornexgen on every file system a folder of drawings may sit on, each really mounted: ext4, xfs
# and btrfs on loop devices, tmpfs, FAT, exFAT and NTFS through their FUSE drivers (as a USB stick
# or a Windows disk is read on Linux), SSHFS to an sshd on 127.0.0.1 (with and without the
# server's posix-rename), and a Samba share on 127.0.0.1 through smbnetfs. On each: a first run,
# a replacement, a read-only old file, a private old file, an old file another process holds
# open, a run stopped by a signal while it writes, and a full disk. Each row checks the status,
# the one line said, the file's bytes and that nothing else in the folder changed; a table of what
# came of each ends the output.
# Usage: FileSystemsTest.sh VORNEXGEN SLOWLISTING (the slowed listing, a module to preload)
set -uo pipefail
. "$(dirname "$0")/../support/Checks.sh"
vornexgen=$(realpath "$1")
slowlisting=$(realpath "$2")

[ "$(id -u)" -eq 0 ] || skip "needs root, to mount file systems"
[ -e /dev/loop-control ] || skip "this kernel has no loop devices"
[ -c /dev/fuse ] || skip "this kernel has no FUSE"
for tool in mkfs.ext4 mkfs.xfs mkfs.btrfs mkfs.vfat mkfs.exfat mkntfs losetup fusefat \
  mount.exfat-fuse ntfs-3g sshfs /usr/sbin/sshd /usr/lib/openssh/sftp-server ssh-keygen smbd \
  smbpasswd smbnetfs fusermount fallocate; do
  command -v "$tool" >/dev/null || skip "missing $tool (scripts/setup installs it)"
done

work=$(mktemp -d)
mounts=()
loops=()
daemons=()
cleanup() {
  local i
  for pid in "${holders[@]:-}"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null; done
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" 2>/dev/null
  done
  for loop in "${loops[@]:-}"; do [ -n "$loop" ] && losetup -d "$loop" 2>/dev/null; done
  for pid in "${daemons[@]:-}"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
holders=()
trap cleanup EXIT
export LC_ALL=C.UTF-8

# Waits up to a minute for `path` to be a directory of a mounted file system.
await_mount() {
  local path=$1 i
  for ((i = 0; i < 600; i++)); do
    mountpoint -q "$path" && [ -d "$path" ] && return 0
    sleep 0.1
  done
  return 1
}

mounted() {  # mounted PATH: registers a mount for the clean-up, once it is there
  await_mount "$1" || return 1
  mounts+=("$1")
}

# One image file of SIZE, made by MKFS..., on a loop device, which it sets `device` to.
loop_image() {
  local name=$1 size=$2
  shift 2
  truncate -s "$size" "$work/$name.img"
  "$@" "$work/$name.img" >"$work/$name.mkfs.log" 2>&1 || { cat "$work/$name.mkfs.log" >&2; return 1; }
  device=$(losetup -f --show "$work/$name.img") || return 1
  loops+=("$device")
}

# --- the servers: sshd and smbd on 127.0.0.1, each serving a small tmpfs of its own ------------

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

start_sshd() {
  mkdir -p "$work/ssh" /run/sshd
  ssh-keygen -q -t ed25519 -N '' -f "$work/ssh/host" || return 1
  ssh-keygen -q -t ed25519 -N '' -f "$work/ssh/user" || return 1
  cp "$work/ssh/user.pub" "$work/ssh/authorized_keys"
  # An SFTP server of the kind that has no posix-rename: renaming over an existing file fails.
  printf '#!/bin/sh\nexec /usr/lib/openssh/sftp-server -P posix-rename\n' >"$work/ssh/sftp-plain"
  chmod +x "$work/ssh/sftp-plain"
  ssh_port=$(free_port)
  cat >"$work/ssh/sshd_config" <<EOF
ListenAddress 127.0.0.1
Port $ssh_port
HostKey $work/ssh/host
AuthorizedKeysFile $work/ssh/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PidFile $work/ssh/sshd.pid
Subsystem sftp /usr/lib/openssh/sftp-server
EOF
  setsid /usr/sbin/sshd -D -f "$work/ssh/sshd_config" -E "$work/ssh/sshd.log" </dev/null &
  daemons+=($!)
  local i
  for ((i = 0; i < 600; i++)); do
    ssh_command true 2>/dev/null && return 0
    sleep 0.1
  done
  cat "$work/ssh/sshd.log" >&2
  return 1
}
ssh_options() {
  echo "-i $work/ssh/user -p $ssh_port -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o LogLevel=ERROR -o BatchMode=yes"
}
ssh_command() {
  # shellcheck disable=SC2046
  ssh $(ssh_options) root@127.0.0.1 "$@"
}

start_smbd() {
  local smb=$work/smb
  mkdir -p "$smb"/{private,lock,state,cache,pid,log} "$smb/home/.smb"
  smb_port=$(free_port)
  cat >"$smb/smb.conf" <<EOF
[global]
  bind interfaces only = yes
  interfaces = 127.0.0.1
  smb ports = $smb_port
  private dir = $smb/private
  lock directory = $smb/lock
  state directory = $smb/state
  cache directory = $smb/cache
  pid directory = $smb/pid
  ncalrpc dir = $smb/pid
  log file = $smb/log/%m.log
  passdb backend = tdbsam:$smb/private/passdb.tdb
  disable netbios = yes
  server role = standalone server
  load printers = no
  printcap name = /dev/null
[dwg]
  path = $work/back-smb
  read only = no
EOF
  printf 'vornex\nvornex\n' | smbpasswd -c "$smb/smb.conf" -s -a root >/dev/null || return 1
  # A session of its own: on its way out smbd signals its whole process group, which would
  # otherwise be this test's and whatever ran it.
  setsid smbd -F --no-process-group -s "$smb/smb.conf" </dev/null >"$smb/log/smbd.out" 2>&1 &
  daemons+=($!)
  printf 'auth "127.0.0.1" "root" "vornex"\nsmb_query_browsers "false"\n' >"$smb/home/.smb/smbnetfs.conf"
  chmod 600 "$smb/home/.smb/smbnetfs.conf"
  local i
  for ((i = 0; i < 600; i++)); do
    python3 -c "import socket; socket.create_connection(('127.0.0.1', $smb_port), 1)" 2>/dev/null &&
      return 0
    sleep 0.1
  done
  cat "$smb/log/"* >&2
  return 1
}

small_tmpfs() {  # small_tmpfs DIR: a tmpfs of 8 MiB, so that its disk can be filled
  mkdir -p "$1" && mount -t tmpfs -o size=8m vornex-test "$1" && mounted "$1"
}

# --- each file system: set_up_LABEL mounts it and sets `root` to the folder to work in ---------
# (no command substitution: the clean-up's lists must see what a set-up adds)

set_up_ext4() {
  loop_image ext4 16M mkfs.ext4 -q -m 0 -F || return 1
  mkdir -p "$work/ext4" && mount "$device" "$work/ext4" && mounted "$work/ext4" && root="$work/ext4"
}
set_up_xfs() {
  loop_image xfs 300M mkfs.xfs -q -f || return 1
  mkdir -p "$work/xfs" && mount "$device" "$work/xfs" && mounted "$work/xfs" && root="$work/xfs"
}
set_up_btrfs() {
  loop_image btrfs 128M mkfs.btrfs -q -f --mixed || return 1
  mkdir -p "$work/btrfs" && mount "$device" "$work/btrfs" && mounted "$work/btrfs" && root="$work/btrfs"
}
set_up_tmpfs() {
  small_tmpfs "$work/tmpfs" && root="$work/tmpfs"
}
set_up_fat() {
  # FAT16 in clusters of 512 bytes: fusefat walks cluster chains from their start, slow on big ones.
  truncate -s 4M "$work/fat.img" && mkfs.vfat -F 16 -s 1 "$work/fat.img" >/dev/null || return 1
  # hard_remove: where FUSE hides a replaced file still open (.fuse_hidden*), fusefat spins for
  # ever removing it once it is closed.
  mkdir -p "$work/fat" && fusefat -o rw+,hard_remove "$work/fat.img" "$work/fat" >/dev/null 2>&1 && mounted "$work/fat" &&
    root="$work/fat"
}
set_up_exfat() {
  loop_image exfat 16M mkfs.exfat || return 1  # it takes block devices only
  mkdir -p "$work/exfat" && mount.exfat-fuse "$device" "$work/exfat" >/dev/null 2>&1 &&
    mounted "$work/exfat" && root="$work/exfat"
}
set_up_ntfs() {  # set_up_ntfs LABEL [OPTIONS]
  local label=$1
  loop_image "$label" 16M mkntfs -q -F -f || return 1
  mkdir -p "$work/$label" && ntfs-3g ${2:+-o "$2"} "$device" "$work/$label" && mounted "$work/$label" &&
    root="$work/$label"
}
set_up_ntfs3g() { set_up_ntfs ntfs3g; }
set_up_ntfs3g_permissions() { set_up_ntfs ntfs3g-permissions permissions; }
set_up_sshfs() {  # set_up_sshfs LABEL [SFTP-SERVER]
  local label=$1
  [ -n "${ssh_port:-}" ] || start_sshd || return 1
  small_tmpfs "$work/back-$label" || return 1
  mkdir -p "$work/$label"
  sshfs -o ssh_command="ssh $(ssh_options)" ${2:+-o sftp_server="$2"} \
    "root@127.0.0.1:$work/back-$label" "$work/$label" && mounted "$work/$label" && root="$work/$label"
}
set_up_sshfs_posix_rename() { set_up_sshfs sshfs; }
set_up_sshfs_plain_rename() { set_up_sshfs sshfs-plain "$work/ssh/sftp-plain"; }
set_up_smb() {
  small_tmpfs "$work/back-smb" || return 1
  [ -n "${smb_port:-}" ] || start_smbd || return 1
  mkdir -p "$work/smbnetfs"
  HOME="$work/smb/home" smbnetfs "$work/smbnetfs" \
    -o "config=$work/smb/home/.smb/smbnetfs.conf,log_file=$work/smb/smbnetfs.log" || return 1
  mounted "$work/smbnetfs" || return 1
  # The share, reached at the port the server took.
  local share="$work/smbnetfs/127.0.0.1:$smb_port/dwg" i
  for ((i = 0; i < 600; i++)); do
    [ -d "$share" ] && root=$share && return 0
    sleep 0.1
  done
  return 1
}

#   label | set-up | what a file held open by another process gets: replaced, refused, or not
#   tried | whether the full disk is tried. fusefat 0.1a at times spins for ever in a rename over
#   a file held open, and when its disk fills up, whoever writes (dd alone does it).
file_systems=(
  "ext4|set_up_ext4|replaced|tried"
  "xfs|set_up_xfs|replaced|tried"
  "btrfs|set_up_btrfs|replaced|tried"
  "tmpfs|set_up_tmpfs|replaced|tried"
  "FAT (fusefat)|set_up_fat|not tried|not tried"
  "exFAT (exfat-fuse)|set_up_exfat|replaced|tried"
  "NTFS (ntfs-3g)|set_up_ntfs3g|replaced|tried"
  "NTFS (ntfs-3g -o permissions)|set_up_ntfs3g_permissions|replaced|tried"
  "SSHFS|set_up_sshfs_posix_rename|replaced|tried"
  "SSHFS, no posix-rename|set_up_sshfs_plain_rename|replaced|tried"
  "SMB (smbnetfs)|set_up_smb|refused|tried"
)

# --- the rows ----------------------------------------------------------------------------------

names() { (cd "$1" && LC_ALL=C ls -A | LC_ALL=C sort); }
# nothing_else LABEL DIR EXPECTED: DIR holds the names EXPECTED (one a line, as `names` gives them)
# and no others; a failure says which names are there beyond them and which are missing.
nothing_else() {
  local now more missing
  now=$(names "$2")
  if [ "$now" = "$3" ]; then
    pass
    return
  fi
  more=$(LC_ALL=C comm -13 <(printf '%s\n' "$3") <(printf '%s\n' "$now") | paste -sd ' ' -)
  missing=$(LC_ALL=C comm -23 <(printf '%s\n' "$3") <(printf '%s\n' "$now") | paste -sd ' ' -)
  fail "$1: nothing else: also there: ${more:-none}; missing: ${missing:-none}"
}
table=()
record() { table+=("$(printf '%-30s %-12s %s' "$1" "$2" "$3")"); }

# generate DIR [ENV...]: runs vornexgen on DIR; sets `said` (all it wrote) and `status`.
generate() {
  local dir=$1
  shift
  said=$(timeout 120 env "$@" "$vornexgen" "$dir" 2>&1)
  status=$?
}

# The file is what vornexgen shows for the folder as it now is, and names each drawing.
expect_written() {  # expect_written LABEL DIR DRAWINGS...
  local label=$1 dir=$2 expected
  shift 2
  expected=$("$vornexgen" --print "$dir" | od -An -tx1)
  check "$label: the file is the program file for the folder" \
    [ "$(od -An -tx1 <"$dir/vornex.prg")" = "$expected" ]
  for drawing in "$@"; do
    check "$label: the file names $drawing by its full path" \
      grep -qF "K: N \"$dir/$drawing\"" "$dir/vornex.prg"
  done
}

run_rows() {  # run_rows LABEL ROOT HELD FULL
  local fs=$1 root=$2 held=$3 full=$4 dir before mode line
  local path written
  written=$(printf '%s\n' A1.asc B2.asc vornex.prg)

  # A first run, then a replacement of what it wrote, and of a file someone else wrote.
  dir="$root/dwg"
  mkdir -p "$dir" && touch "$dir/A1.asc" "$dir/B2.asc"
  dir=$(cd "$dir" && pwd -P)
  path="$dir/vornex.prg"
  generate "$dir"
  check "$fs, first run: status 0, told: $said" [ "$status" -eq 0 ]
  check "$fs, first run: the one line" [ "$said" = "Wrote $path with 2 drawings." ]
  expect_written "$fs, first run" "$dir" A1.asc B2.asc
  nothing_else "$fs, first run" "$dir" "$written"
  record "$fs" "first run" "status $status: $said"

  printf 'old\r\n' >"$path"
  generate "$dir"
  check "$fs, replacement: status 0, told: $said" [ "$status" -eq 0 ]
  check "$fs, replacement: the one line" [ "$said" = "Wrote $path with 2 drawings." ]
  expect_written "$fs, replacement" "$dir" A1.asc B2.asc
  nothing_else "$fs, replacement" "$dir" "$written"
  generate "$dir"
  check "$fs, replacement of its own file: status 0, told: $said" [ "$status" -eq 0 ]
  record "$fs" "replacement" "status $status: $said"

  # A read-only old file, where the file system keeps the mode.
  printf 'old\r\n' >"$path"
  before=$(names "$dir")
  if chmod 0444 "$path" 2>/dev/null && [ "$(stat -c %a "$path")" = 444 ]; then
    generate "$dir"
    check "$fs, read-only: status 1, told: $said" [ "$status" -eq 1 ]
    check "$fs, read-only: the one line: $said" \
      [ "$said" = "vornexgen: cannot write $path: Permission denied; nothing was changed" ]
    check "$fs, read-only: the old file kept" [ "$(cat "$path")" = $'old\r' ]
    nothing_else "$fs, read-only" "$dir" "$before"
    record "$fs" "read-only" "status $status: $said"
    chmod 0644 "$path"
  else
    record "$fs" "read-only" "not kept: mode $(stat -c %a "$path") after chmod 0444"
  fi

  # A private old file: its mode kept where the file system keeps modes.
  printf 'old\r\n' >"$path"
  if chmod 0600 "$path" 2>/dev/null && [ "$(stat -c %a "$path")" = 600 ]; then
    generate "$dir"
    mode=$(stat -c %a "$path")
    check "$fs, private: status 0, told: $said" [ "$status" -eq 0 ]
    check "$fs, private: the mode kept: $mode" [ "$mode" = 600 ]
    expect_written "$fs, private" "$dir" A1.asc B2.asc
    nothing_else "$fs, private" "$dir" "$written"
    record "$fs" "0600" "status $status, mode $mode: $said"
  else
    record "$fs" "0600" "not kept: mode $(stat -c %a "$path") after chmod 0600"
  fi
  chmod 0644 "$path" 2>/dev/null

  # The old file held open by another process, as I-Deas holds the file it runs.
  if [ "$held" = "not tried" ]; then
    record "$fs" "held open" "not tried: the file system hangs"
  else
    held_open_row "$fs" "$dir" "$held"
  fi
  stopped_row "$fs" "$dir"
  if [ "$full" = "not tried" ]; then
    record "$fs" "full disk" "not tried: the file system hangs"
  else
    full_disk_row "$fs" "$root"
  fi
}

held_open_row() {  # held_open_row LABEL DIR HELD
  local fs=$1 dir=$2 held=$3 path="$2/vornex.prg" before line i
  printf 'old\r\n' >"$path"
  before=$(names "$dir")
  sleep 600 <"$path" &
  holders+=($!)
  for ((i = 0; i < 600; i++)); do
    [ "$(readlink "/proc/${holders[-1]}/fd/0")" = "$path" ] && break
    sleep 0.1
  done
  generate "$dir"
  if [ "$held" = refused ]; then
    line="vornexgen: cannot replace $path: it is open in another program; close it there (I-Deas, an editor) and try again (Device or resource busy); nothing was changed"
    check "$fs, held open: status 1, told: $said" [ "$status" -eq 1 ]
    check "$fs, held open: the one line: $said" [ "$said" = "$line" ]
    generate "$dir" LC_ALL=zh_CN.UTF-8
    line="vornexgen: 无法替换 $path：它正在另一个程序中打开；请在那个程序（I-Deas、编辑器等）中关闭它，然后再试一次（设备或资源忙）；没有改动任何文件"
    check "$fs, held open, in Chinese: the one line: $said" [ "$said" = "$line" ]
    check "$fs, held open: the old file kept" [ "$(cat "$path")" = $'old\r' ]
  else
    check "$fs, held open: status 0, told: $said" [ "$status" -eq 0 ]
    expect_written "$fs, held open" "$dir" A1.asc B2.asc
  fi
  kill "${holders[-1]}" && wait "${holders[-1]}" 2>/dev/null
  unset 'holders[-1]'
  # FUSE keeps a replaced file that is still open as .fuse_hidden* until it is closed.
  for ((i = 0; i < 100; i++)); do [ "$(names "$dir")" = "$before" ] && break; sleep 0.1; done
  nothing_else "$fs, held open" "$dir" "$before"
  record "$fs" "held open" "status $status: $said"
}

# SIGTERM while the file is written (its walk slowed down): the old file stays, and the temporary
# file goes, where a share refuses to remove a file still open as much as elsewhere.
has_temporary() { grep -q '^vornex\.prg\..*\.tmp$' <<<"$(names "$1")"; }
stopped_row() {  # stopped_row LABEL DIR
  local fs=$1 dir=$2 path="$2/vornex.prg" before bytes pid status i
  # Its bytes as they are: fusefat does not truncate a file rewritten in place.
  printf 'old\r\n' >"$path"
  bytes=$(od -An -tx1 <"$path")
  before=$(names "$dir")
  LD_PRELOAD=$slowlisting VORNEX_SLOW_LISTING=2000 ASAN_OPTIONS=verify_asan_link_order=0 \
    "$vornexgen" "$dir" >/dev/null 2>&1 &
  pid=$!
  for ((i = 0; i < 600; i++)); do
    has_temporary "$dir" && break
    sleep 0.05
  done
  check "$fs, stopped: its temporary file appeared" has_temporary "$dir"
  kill -TERM "$pid"
  wait "$pid"
  status=$?
  check "$fs, stopped: ended by SIGTERM: status $status" [ "$status" -eq 143 ]
  check "$fs, stopped: the old file kept" [ "$(od -An -tx1 <"$path")" = "$bytes" ]
  nothing_else "$fs, stopped" "$dir" "$before"
  record "$fs" "stopped" "status $status"
}

# A full disk: the new file cannot be written, the old one stays, nothing is left behind.
full_disk_row() {  # full_disk_row LABEL ROOT
  local fs=$1 root=$2 dir path before i
  dir="$root/full"
  mkdir -p "$dir" || return 1
  dir=$(cd "$dir" && pwd -P)
  path="$dir/vornex.prg"
  for ((i = 0; i < 20; i++)); do : >"$dir/drawing-number-$i.asc"; done
  printf 'old\r\n' >"$path"
  before=$(names "$dir")
  fill_up "$root"
  generate "$dir"
  check "$fs, full disk: status 1, told: $said" [ "$status" -eq 1 ]
  check "$fs, full disk: one line that says nothing was changed: $said" \
    grep -qx 'vornexgen: cannot .*: [^;]*; nothing was changed' <<<"$said"
  check "$fs, full disk: the old file kept" [ "$(cat "$path")" = $'old\r' ]
  nothing_else "$fs, full disk" "$dir" "$before"
  record "$fs" "full disk" "status $status: $said"
  rm -f "$root"/filler-*
}

# Fills the file system under ROOT to its last byte.
fill_up() {
  local root=$1 free
  free=$(df -B1 --output=avail "$root" | tail -n1)
  [ "$free" -gt 65536 ] && fallocate -l $((free - 65536)) "$root/filler-0" 2>/dev/null
  timeout 120 dd if=/dev/zero of="$root/filler-1" bs=64k status=none 2>/dev/null
  timeout 120 dd if=/dev/zero of="$root/filler-2" bs=512 status=none 2>/dev/null
  local i
  for ((i = 3; i < 20; i++)); do { printf x >"$root/filler-$i"; } 2>/dev/null || break; done
  sync
}

for row in "${file_systems[@]}"; do
  IFS='|' read -r label set_up held full <<<"$row"
  echo "--- $label"
  root=""
  if ! $set_up || [ -z "$root" ]; then
    fail "$label: could not be mounted"
    record "$label" "mount" "FAILED"
    continue
  fi
  run_rows "$label" "$root" "$held" "$full"
done

echo "--- file system                  row          result"
printf '%s\n' "${table[@]}"
finish
