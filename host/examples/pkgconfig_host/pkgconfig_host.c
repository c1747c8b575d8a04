/*
 * A C host that finds the installed library with pkg-config:
 *
 *   cc $(pkg-config --cflags gatecomp) \
 *      -DGATECOMP_PLATFORM_DIR="\"$(pkg-config --variable=platformdir gatecomp)\"" \
 *      pkgconfig_host.c $(pkg-config --libs gatecomp) -lm -o pkgconfig_host
 *
 * It needs only the C headers and the host kit's loader: it loads release
 * line 3 PENTIUM4 (any SSE2 processor, so every x86-64 one), fills the
 * parameter block itself (a 2:1 hard-knee curve above half scale, the gate
 * open), and processes one block of a 16-bit ramp. Exits non-zero on a
 * failure.
 */
#include <stdio.h>

#include "gatecomp/gatecomp.h"
#include "gatecomp/host_kit_c.h"

enum { kFrames = 64, kCurveSize = 16 };

int main(void) {
    const char* path = GATECOMP_PLATFORM_DIR "/line3/_ZV_PENTIUM4.so";
    char error[512];
    GateCompKitDeliverable* lib = gatecomp_kit_load(path, error, sizeof error);
    if (!lib) {
        fprintf(stderr, "%s\n", error);
        return 1;
    }
    const GateCompProcessFn process = gatecomp_kit_mono(lib);

    float curve[kCurveSize + 1];
    for (int k = 0; k <= kCurveSize; ++k) {
        /* Above half scale the output rises half as fast: gain (l/0.5)^(-1/2). */
        const float level = (float)k / kCurveSize;
        curve[k] = level <= 0.5f ? 1.0f : (0.5f + (level - 0.5f) * 0.5f) / level;
    }
    const float* curvePointer = curve;
    const GateCompParams params = {
        .envReleaseCoef = 0.999f, .envAttackCoef = 0.0f, .curveMinLevel = 0.0f,
        .curveSize = kCurveSize, .curveOffset = 0, .compAttackCoef = 0.0f,
        .compReleaseCoef = 0.999f, .gateThreshold = 0.0f, .gateFloorGain = 0.0f,
        .gateOpenCoef = 0.0f, .gateCloseCoef = 0.0f, .curveGainScale = 1.0f, .outputShift = 0,
    };
    GateCompState state = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, -1.0f};

    short in[kFrames], out[kFrames];
    for (int i = 0; i < kFrames; ++i) in[i] = (short)(i * 500);
    const ChannelBuffer input = {in, 1, SAMPLE_FORMAT_INT16, 0, 0};
    const ChannelBuffer output = {out, 1, SAMPLE_FORMAT_INT16, 0, 0};
    int32_t framesOut = 0;
    process(&input, 1, kFrames, &output, 1, &framesOut, &params, &state, &curvePointer);
    gatecomp_kit_unload(lib);

    printf("%s: %d frames, last sample %d -> %d, input peak meter %.3f\n", path, framesOut, in[kFrames - 1],
           out[kFrames - 1], state.inputPeak);
    /* 31500 is 0.96 of full scale: above half scale, so it comes out lower. */
    if (framesOut != kFrames || out[kFrames - 1] >= in[kFrames - 1] || out[kFrames - 1] <= 0) return 1;
    printf("ok\n");
    return 0;
}
