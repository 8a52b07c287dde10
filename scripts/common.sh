# Sourced by the scripts: the parallel-jobs default, the Debian package
# installs and the program's version, written once.
#
#   ZQC_JOBS=N          parallel jobs of every build and test run (default: the
#                       number of processors)
#   ZQC_NO_INSTALL=1    never call apt-get: a missing package ends the script

zqc_jobs=${ZQC_JOBS:-$(nproc 2>/dev/null || echo 2)}

zqc_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# zqc_install [--with-recommends] WHO PACKAGE...: installs the packages, saying
# which first (WHO names the script); nothing without packages. Waits for
# another apt-get that holds the lock rather than failing.
zqc_install() {
  local recommends=--no-install-recommends
  if [ "${1:-}" = --with-recommends ]; then recommends=; shift; fi
  local who=$1
  shift
  [ $# -eq 0 ] && return 0
  if [ -n "${ZQC_NO_INSTALL:-}" ]; then
    echo "$who: missing $* (ZQC_NO_INSTALL is set)" >&2
    exit 127
  fi
  echo "$who: installing the Debian packages $*" >&2
  zqc_as_root apt-get update -qq >&2
  zqc_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $recommends \
    -o DPkg::Lock::Timeout=600 "$@" >&2
}

# zqc_version ROOT: the version of project() in ROOT/CMakeLists.txt, which the
# programs are built with.
zqc_version() {
  sed -n 's/^project(zqc VERSION \([0-9.]*\).*/\1/p' "$1/CMakeLists.txt"
}
