# Cross toolchain for aarch64 Linux: clang with Debian's cross runtime
# (libc6-dev-arm64-cross, libstdc++-12-dev-arm64-cross,
# binutils-aarch64-linux-gnu) and lld; the target's libraries from Debian
# multiarch (/usr/lib/aarch64-linux-gnu). No GCC cross compiler: installing
# one removes g++-multilib, which the i386 builds need.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(GATECOMP_ARM_TRIPLE aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/arm_clang.cmake)
