# Sourced by the test and fuzz scripts: configures build-fuzz/, the clang
# build with AddressSanitizer, UndefinedBehaviorSanitizer and fuzzing
# coverage that both the sanitized test binary and the fuzz targets link.
# Light optimisation and line tables only: stacks stay readable, the build
# stays short, and the tests run faster than unoptimised.
source scripts/compiler_cache.sh
configure_sanitized_build() {
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVEXOR_FUZZ=ON -DVEXOR_WERROR=ON "${launcher[@]}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only" \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only" >/dev/null
}
