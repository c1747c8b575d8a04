#!/bin/sh
# Installs what building and testing every deliverable needs on Debian. The ARM
# builds use clang with Debian's cross runtime packages, never a GCC cross
# compiler: installing one removes g++-multilib, which the i386 builds need.
set -e
SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
for arch in i386 arm64 armhf; do $SUDO dpkg --add-architecture $arch; done
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends \
    ca-certificates cmake make g++ g++-multilib googletest binutils \
    g++-mingw-w64-i686 wine wine32:i386 \
    pkg-config libsndfile1-dev libcairo2-dev clang libbenchmark-dev libbenchmark-dev:i386 faust \
    lv2-dev lilv-utils sordi libclang-rt-dev \
    dpkg-dev file procps lintian jalv jackd2 qemu-user \
    libjack-jackd2-dev liblilv-dev lsp-plugins-lv2 x42-plugins valgrind \
    dpf-source patch ardour xvfb wine64 g++-mingw-w64-x86-64 \
    libx11-dev xdotool imagemagick x11-utils libgl1-mesa-dri ffmpeg sox nsis \
    lld libc6-dev-arm64-cross libstdc++-12-dev-arm64-cross binutils-aarch64-linux-gnu \
    libc6-dev-armhf-cross libstdc++-12-dev-armhf-cross binutils-arm-linux-gnueabihf \
    libc6:arm64 libstdc++6:arm64 libc6:armhf libstdc++6:armhf \
    lv2-dev:arm64 libcairo2-dev:arm64 libx11-dev:arm64 lv2-dev:armhf libcairo2-dev:armhf libx11-dev:armhf \
    libsndfile1-dev:arm64 libsndfile1-dev:armhf
