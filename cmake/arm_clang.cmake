# What both ARM toolchain files share: clang for GATECOMP_ARM_TRIPLE.
#
# Every unit is compiled with -ffp-contract=off: clang would otherwise fuse
# a multiply and an add into one rounding, and the results must be those of
# the x86_64 builds, which round each operation. On armhf: scalar VFP
# (vfpv3-d16, Debian's baseline), no NEON, whose floating-point instructions
# always flush denormals; and no VMLA/VMLS, the multiply-accumulate that
# clang forms even without contraction, which rounds as a multiply and an
# add do but orders two NaN operands otherwise (slowfpvmlx).
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${GATECOMP_ARM_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${GATECOMP_ARM_TRIPLE})
set(arm_flags "-ffp-contract=off")
if(GATECOMP_ARM_TRIPLE STREQUAL "arm-linux-gnueabihf")
  string(APPEND arm_flags " -march=armv7-a -mfpu=vfpv3-d16 -mfloat-abi=hard -Xclang -target-feature -Xclang +slowfpvmlx")
endif()
set(CMAKE_C_FLAGS_INIT "${arm_flags}")
set(CMAKE_CXX_FLAGS_INIT "${arm_flags}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-fuse-ld=lld")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-fuse-ld=lld")
# Headers and libraries of the target: the cross runtime in
# /usr/<triple>, the multiarch packages in /usr/lib/<triple>.
set(CMAKE_LIBRARY_ARCHITECTURE ${GATECOMP_ARM_TRIPLE})
set(CMAKE_FIND_ROOT_PATH /usr/${GATECOMP_ARM_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${GATECOMP_ARM_TRIPLE}/pkgconfig:/usr/share/pkgconfig)
unset(arm_flags)
