# Cross toolchain for armhf Linux (ARMv7, hard float): clang with Debian's
# cross runtime (libc6-dev-armhf-cross, libstdc++-12-dev-armhf-cross,
# binutils-arm-linux-gnueabihf) and lld; the target's libraries from Debian
# multiarch (/usr/lib/arm-linux-gnueabihf). No GCC cross compiler.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(GATECOMP_ARM_TRIPLE arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/arm_clang.cmake)
