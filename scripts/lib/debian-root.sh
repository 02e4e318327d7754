#!/usr/bin/env bash
# Debian roots of the project's own, made by debootstrap from Debian's packages, for building and
# testing on another Debian release than the machine's, and for installing the package into a
# clean system.
#
#   debian-root.sh make SUITE DIR   a minimal root of SUITE (bookworm, trixie, ...) in DIR, with
#                                   the suite's updates and security sources; a whole root of the
#                                   same suite already in DIR is kept
#   debian-root.sh run DIR [--bind HOST:INSIDE]... [--env NAME=VALUE]... -- CMD...
#                                   CMD inside DIR as root, with /proc, /sys, /dev (with /dev/pts
#                                   and /dev/shm) and the bound folders mounted for it alone
#
# A command runs in mount and PID namespaces of its own: its mounts never reach the machine, and
# whatever it leaves running (a server a test forgot) is killed when it ends. It starts with a
# small clean environment (HOME, PATH, LANG, TERM, CI and what --env adds), never the caller's
# display, runtime folder or session bus.
set -euo pipefail

readonly MARK=.vscope-root
readonly MIRROR=${VS_DEBIAN_MIRROR:-http://deb.debian.org/debian}
readonly SECURITY_MIRROR=${VS_DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}

die() {
  printf '[vantor-scope] %s\n' "$*" >&2
  exit 1
}

checked_dir() {
  case $1 in
    /?*) ;;
    *) die "the root's folder must be an absolute path: $1" ;;
  esac
  [ "$(realpath -m -- "$1")" != / ] || die "refusing / as a root's folder"
}

make_root() {
  local suite=$1 dir=$2
  checked_dir "$dir"
  [ "$(id -u)" -eq 0 ] || die "making a Debian root needs root"
  if [ "$(cat "$dir/$MARK" 2>/dev/null)" = "$suite" ]; then
    # A name server of this machine's, for apt in the root.
    cp -L /etc/resolv.conf "$dir/etc/resolv.conf" 2>/dev/null || true
    return 0
  fi
  command -v debootstrap >/dev/null || die "debootstrap is missing"
  # A root left half made (or of another suite) goes whole. Nothing is ever mounted in it outside
  # a command's own namespace, so removing it cannot reach the machine's files.
  rm -rf --one-file-system -- "$dir"
  mkdir -p -- "$dir"
  printf '[vantor-scope] making a Debian %s root in %s\n' "$suite" "$dir" >&2
  debootstrap --variant=minbase "$suite" "$dir" "$MIRROR" >"$dir.debootstrap.log" 2>&1 ||
    { tail -n 20 "$dir.debootstrap.log" >&2; die "debootstrap of $suite failed"; }
  rm -f -- "$dir.debootstrap.log" "$dir/etc/apt/sources.list"
  cat >"$dir/etc/apt/sources.list.d/debian.sources" <<EOF
Types: deb
URIs: $MIRROR
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: $SECURITY_MIRROR
Suites: $suite-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  # Packages installed in the root start no services: nothing runs there but the tests' own.
  printf '#!/bin/sh\nexit 101\n' >"$dir/usr/sbin/policy-rc.d"
  chmod 755 "$dir/usr/sbin/policy-rc.d"
  # Only what apt needs: no documentation or translations, which the tests never read, but the
  # manual pages, which they do.
  cat >"$dir/etc/dpkg/dpkg.cfg.d/vscope-small" <<'EOF'
path-exclude=/usr/share/doc/*/changelog*
path-exclude=/usr/share/locale/*
path-include=/usr/share/locale/locale.alias
EOF
  cp -L /etc/resolv.conf "$dir/etc/resolv.conf"
  printf '%s\n' "$suite" >"$dir/$MARK"
}

run_in_root() {
  local dir=$1
  shift
  checked_dir "$dir"
  [ -f "$dir/$MARK" ] || die "no Debian root in $dir (make it first)"
  local binds=() envs=()
  while [ $# -gt 0 ]; do
    case $1 in
      --bind) binds+=("$2"); shift 2 ;;
      --env) envs+=("$2"); shift 2 ;;
      --) shift; break ;;
      *) die "unknown option: $1" ;;
    esac
  done
  [ $# -gt 0 ] || die "no command to run"
  local bind
  for bind in "${binds[@]}"; do
    mkdir -p -- "$dir/${bind#*:}"
  done
  # The namespace's first process mounts what the command needs and waits for it; its mounts go
  # with the namespace, and its end kills every process left in it.
  unshare --mount --propagation private --pid --fork -- bash -c '
    set -e
    dir=$1 nbinds=$2
    shift 2
    mount -t proc proc "$dir/proc"
    mount -t sysfs sys "$dir/sys"
    mount --rbind /dev "$dir/dev"
    mount -t tmpfs -o mode=1777 shm "$dir/dev/shm"
    mount -t tmpfs -o mode=755 run "$dir/run"
    while [ "$nbinds" -gt 0 ]; do
      mount --bind "${1%%:*}" "$dir/${1#*:}"
      shift
      nbinds=$((nbinds - 1))
    done
    status=0
    chroot "$dir" "$@" || status=$?
    exit "$status"
  ' vscope-root "$dir" "${#binds[@]}" "${binds[@]}" \
    env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM="${TERM:-dumb}" CI="${CI:-}" "${envs[@]}" "$@"
}

case ${1:-} in
  make) [ $# -eq 3 ] || die "usage: debian-root.sh make SUITE DIR"; make_root "$2" "$3" ;;
  run) [ $# -ge 3 ] || die "usage: debian-root.sh run DIR [options] -- CMD..."; shift; run_in_root "$@" ;;
  *) die "usage: debian-root.sh make SUITE DIR | run DIR [--bind HOST:INSIDE] [--env N=V] -- CMD..." ;;
esac
