#!/bin/sh
# Builds Steinberg's VST 3 validator for 64-bit Windows with mingw-w64, to
# run under Wine against the Windows plugins. The SDK's build tells the
# platform apart before its toolchain is known, so it would build the Linux
# host module: a copy of the SDK in OUT_DIR gets that test told the target
# first. Nothing of it goes into a plugin.
# usage: build_vst3_validator_windows.sh VALIDATOR_DIR TOOLCHAIN_FILE OUT_DIR  -> OUT_DIR/validator.exe
set -e
sdk=$1/sdk
toolchain=$2
out=$3
mkdir -p "$out"
rm -rf "$out/sdk"
cp -r "$sdk" "$out/sdk"
detect="$out/sdk/cmake/modules/SMTG_DetectPlatform.cmake"
# (The SDK's files end their lines with CR LF; this one is read by CMake alone.)
sed -i 's/\r$//' "$detect"
grep -q '^    if(APPLE)$' "$detect" || { echo "the SDK's platform detection is not as expected: $detect"; exit 1; }
sed -i 's/^    if(APPLE)$/    if(CMAKE_SYSTEM_NAME STREQUAL "Windows")\n        set(SMTG_WIN TRUE CACHE INTERNAL ${SMTG_PLATFORM_DETECTION_COMMENT})\n    elseif(APPLE)/' "$detect"
# The validator's entry is wmain (-municode); linked statically, it needs no
# DLL of the toolchain under Wine.
cmake -S "$out/sdk" -B "$out/build" -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXE_LINKER_FLAGS_RELEASE="-municode -static" \
  -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=OFF -DSMTG_RUN_VST_VALIDATOR=OFF \
  > "$out/configure.log" 2>&1 || { cat "$out/configure.log"; exit 1; }
cmake --build "$out/build" -j "$(nproc)" --target validator > "$out/build.log" 2>&1 || { tail -n 40 "$out/build.log"; exit 1; }
cp "$out/build/bin/validator.exe" "$out/validator.exe"
