#!/bin/bash
# A 3x3 wedge of the demo over "unawareness" and "delay", run here on every
# core, then through GNU parallel (from --wedge-list) or through a real
# single-node Slurm this script starts (from --wedge-slurm), gathered into
# the same sheet: the grids are byte-identical, and each tile is
# byte-identical to a plain run of the demo with the same set lines.
#   wedge_cluster_test.sh MODELER_HOST local LOCAL_DIR
#   wedge_cluster_test.sh MODELER_HOST parallel|slurm LOCAL_DIR
# "local" makes the wedge here and checks its tiles against the plain runs,
# into LOCAL_DIR (ctest's fixture wedge-local, shared by the two runners);
# a runner compares its grid with LOCAL_DIR's, making it first if it is
# not there (run by hand).
# Slurm needs root (munged, slurmctld and slurmd, all in a temporary
# folder); where it cannot run, the script says why and exits 77, which
# ctest reports as skipped. Everything it starts it stops, and every wait
# is bounded.
set -euo pipefail

host=$1
mode=$2
local_dir=$(realpath -m "${3:?usage: $0 MODELER_HOST local|parallel|slurm LOCAL_DIR}")
skip=77
work=$(mktemp -d "${TMPDIR:-/tmp}/wedge-cluster-XXXXXX")
daemons=()

cleanup() {
  local pid
  # The array's tasks first, while slurmctld can still be asked (bounded).
  if [ -n "${SLURM_CONF:-}" ]; then
    timeout 10 scancel --quiet --name=wedge 2>/dev/null || true
  fi
  for pid in "${daemons[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${daemons[@]}"; do
    # Bounded: a daemon that does not end in 10 s is killed.
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
# A stop (ctest's timeout, Ctrl-C) ends the script through its EXIT trap.
trap 'exit 1' INT TERM

fail() { echo "FAIL: $*" >&2; exit 1; }

# The session runs whole (764 frames) whatever --frames keeps; at frame 720
# the sliders have decided whether the creature still hovers past the edge.
common=(--demo --size 160x120 --frames 0-720)
axes=(--wedge unawareness=0:1:3 --wedge delay=1,2.5,4)
unawareness=(0 0.5 1)
delay=(1 2.5 4)

# The wedge here, on every core, into $local_dir (emptied first), each tile
# checked against a plain run of the demo with the set lines in front of its
# first line that draws a frame.
make_local() {
  rm -rf "$local_dir"
  mkdir -p "$local_dir/local"
  cd "$local_dir"
  timeout 300 "$host" "${common[@]}" "${axes[@]}" --screenshot 'local/{wedge}.png' --wedge-sheet local.png \
    --no-progress >/dev/null || fail "the local wedge failed"
  "$host" --print-demo >demo.session
  for u in "${unawareness[@]}"; do
    for d in "${delay[@]}"; do
      name="unawareness=$u,delay=$d"
      mkdir "plain-$name"
      awk -v u="$u" -v d="$d" '
        !done && /^(edit|play|seek)( |$)/ { print "set unawareness " u; print "set delay " d; done = 1 }
        { print }' demo.session >"plain-$name/session"
      (cd "plain-$name" && timeout 120 "$host" --headless --session session --size 160x120 --frames 0-720 \
        --screenshot tile.png --no-progress >/dev/null) || fail "the plain run $name failed"
      cmp "plain-$name/tile.png" "local/$name.png" || fail "the tile $name differs from its plain run"
    done
  done
  [ "$(cmp -s local/unawareness=0,delay=1.png local/unawareness=1,delay=4.png && echo same)" != same ] ||
    fail "the corners of the wedge are the same picture: the sliders did not reach the variations"
  # Written last: a folder with it holds a whole, checked wedge.
  cp local.png checked.png
}

if [ "$mode" = local ] || [ ! -f "$local_dir/checked.png" ]; then
  make_local
  [ "$mode" != local ] || { echo "the wedge here: each tile its plain run's"; exit 0; }
fi
cd "$work"
cp "$local_dir/checked.png" local.png

if [ "$mode" = parallel ]; then
  mkdir par
  "$host" "${common[@]}" "${axes[@]}" --wedge-list par/wedge.list >/dev/null || fail "--wedge-list failed"
  [ "$(wc -l <par/wedge.list)" -eq 9 ] || fail "the list has not 9 lines"
  timeout 300 parallel --jobs 4 --halt now,fail=1 <par/wedge.list >/dev/null || fail "GNU parallel failed"
  "$host" --wedge-gather par --wedge-sheet par.png >/dev/null || fail "the gather failed"
  cmp par.png local.png || fail "the grid through GNU parallel differs from the local one"
  echo "the wedge through GNU parallel: the same grid, each tile its plain run's"
  exit 0
fi

# A single-node Slurm, all of it in this folder.
unable() { echo "SKIPPED: Slurm cannot run here: $*" >&2; exit $skip; }
for tool in munged slurmctld slurmd sbatch sinfo; do
  command -v "$tool" >/dev/null || unable "$tool is not installed (scripts/bootstrap test installs slurm-wlm and munge)"
done
[ "$(id -u)" -eq 0 ] || unable "the daemons need root; this runs as $(id -un)"
s="$work/slurm"
mkdir -p "$s/state" "$s/spool" "$s/munge"
chmod 700 "$s/munge"
dd if=/dev/urandom of="$s/munge/key" bs=1024 count=1 status=none
chmod 400 "$s/munge/key"
munged --key-file="$s/munge/key" --socket="$s/munge/socket" --pid-file="$s/munge/pid" \
  --log-file="$s/munge/log" --seed-file="$s/munge/seed" --force --foreground 2>"$s/munged.err" &
daemons+=($!)
for _ in $(seq 100); do [ -S "$s/munge/socket" ] && break; sleep 0.1; done
[ -S "$s/munge/socket" ] || unable "munged did not start: $(cat "$s/munged.err" "$s/munge/log" 2>/dev/null | tail -3)"

node=$(hostname -s)
port=$((20000 + $$ % 20000))
hardware=$(slurmd -C | head -1 | sed "s/^NodeName=[^ ]*/NodeName=$node/")
cat >"$s/slurm.conf" <<CONF
ClusterName=wedgetest
SlurmctldHost=$node
SlurmctldPort=$port
SlurmdPort=$((port + 1))
AuthType=auth/munge
AuthInfo=socket=$s/munge/socket
CredType=cred/munge
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$s/state
SlurmdSpoolDir=$s/spool
SlurmctldPidFile=$s/slurmctld.pid
SlurmdPidFile=$s/slurmd.pid
SlurmctldLogFile=$s/slurmctld.log
SlurmdLogFile=$s/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SchedulerType=sched/backfill
MpiDefault=none
ReturnToService=2
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
$hardware State=UNKNOWN
PartitionName=wedge Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF="$s/slurm.conf"
slurmctld -D -i -f "$SLURM_CONF" 2>"$s/slurmctld.err" &
daemons+=($!)
slurmd -D -f "$SLURM_CONF" 2>"$s/slurmd.err" &
daemons+=($!)
ready=""
for _ in $(seq 300); do
  state=$(timeout 5 sinfo -h -n "$node" -o %t 2>/dev/null || true)
  case "$state" in idle*|mix*) ready=yes; break ;; esac
  sleep 0.2
done
[ -n "$ready" ] || unable "the node did not come up (state '${state:-none}'): $(tail -3 "$s/slurmctld.err" "$s/slurmd.err" \
  "$s/slurmctld.log" "$s/slurmd.log" 2>/dev/null | tr '\n' ' ')"

mkdir array
"$host" "${common[@]}" "${axes[@]}" --wedge-slurm array/wedge.sbatch --wedge-sheet array.png >/dev/null ||
  fail "--wedge-slurm failed"
grep -q '^#SBATCH --array=0-8$' array/wedge.sbatch || fail "the script is not an array of 9 tasks"
timeout 600 sbatch --wait --quiet array/wedge.sbatch || {
  tail -n 5 array/slurm-*.out >&2 || true
  fail "the Slurm array failed"
}
gather=$(sed -n 's/^#   \(.*--wedge-gather.*\)$/\1/p' array/wedge.sbatch)
[ -n "$gather" ] || fail "the script does not say how to gather the sheet"
eval "$gather" >/dev/null || fail "the gather the script names failed: $gather"
cmp array.png local.png || fail "the grid through the Slurm array differs from the local one"
echo "the wedge through a Slurm array: the same grid, each tile its plain run's"
