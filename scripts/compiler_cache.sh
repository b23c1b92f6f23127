# Sourced by the build scripts: when ccache is installed, compile through it
# with paths taken relative to the checkout and the build folder left out of
# the hash, so that another clone of the same sources (CI's, a worktree)
# reuses what an earlier build compiled. The cache itself lives outside the
# checkout (ccache's own default, or CCACHE_DIR).
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  # The precompiled headers: the cache may take a unit that uses one when
  # the header's own macros and time stamps are left out of the comparison.
  export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
fi
