/*
 * A minimal host: synthesizes three seconds of a plucked guitar string with a
 * hum-and-hiss noise floor between the notes, runs it through the deliverable
 * that suits this processor in blocks of 256 frames, and prints the meters
 * the library keeps, four times a second.
 *
 * usage: gatecomp_demo [DELIVERABLE.so]
 */
#include <dlfcn.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "gatecomp/gatecomp.h"

enum { kRate = 48000, kBlock = 256, kCurveSize = 128, kSeconds = 3 };

/* Per-sample retention for a time constant: after `ms` the distance to the
 * target has shrunk to 1/e. */
static float retention(double ms) { return (float)exp(-1000.0 / (ms * kRate)); }

static double db(double level) { return level > 1e-12 ? 20.0 * log10(level) : -240.0; }

/* A 4:1 compressor above -18 dBFS with a 6 dB soft knee, sampled at levels
 * k / kCurveSize of full scale. */
static void fillCurve(float* curve) {
    const double threshold = -18.0, ratio = 4.0, knee = 6.0;
    for (int k = 0; k <= kCurveSize; ++k) {
        const double in = db((double)k / kCurveSize);
        const double over = in - threshold;
        double reduction = 0.0;
        if (over > knee / 2) {
            reduction = over * (1.0 - 1.0 / ratio);
        } else if (over > -knee / 2) {
            reduction = (1.0 - 1.0 / ratio) * (over + knee / 2) * (over + knee / 2) / (2 * knee);
        }
        curve[k] = (float)pow(10.0, -reduction / 20.0);
    }
}

static const char* defaultDeliverable(void) {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("sse2")) return GATECOMP_DEMO_DIST "/line3/_ZV_PENTIUM4.so";
    if (__builtin_cpu_supports("sse")) return GATECOMP_DEMO_DIST "/line2/_ZV_ATHLON4.so";
    return GATECOMP_DEMO_DIST "/line2/_ZV_GENERIC.so";
}

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : defaultDeliverable();
    void* lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
        return 1;
    }
    GateCompProcessFn process;
    *(void**)&process = dlsym(lib, "GuitarGateCompMproc");
    if (!process) {
        fprintf(stderr, "%s has no GuitarGateCompMproc\n", path);
        return 1;
    }

    static float curve[kCurveSize + 1];
    fillCurve(curve);
    const float* curvePointer = curve;
    const GateCompParams params = {
        .envReleaseCoef = retention(80.0),
        .envAttackCoef = retention(0.5),
        .curveMinLevel = 0.0f,
        .curveSize = kCurveSize,
        .curveOffset = 0,
        .compAttackCoef = retention(5.0),
        .compReleaseCoef = retention(120.0),
        .gateThreshold = (float)pow(10.0, -50.0 / 20.0),
        .gateFloorGain = (float)pow(10.0, -60.0 / 20.0),
        .gateOpenCoef = retention(1.0),
        .gateCloseCoef = retention(60.0),
        .curveGainScale = 1.0f,
        .outputShift = 1, /* +6 dB make-up gain */
    };
    GateCompState state = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, -1.0f};

    printf("deliverable %s\n", path);
    printf("%6s  %9s  %9s  %9s  %10s  %9s\n", "until", "in peak", "env peak", "out peak", "gain max", "gate now");
    unsigned noise = 12345;
    double phase = 0.0, amplitude = 0.0, outPeak = 0.0;
    float in[kBlock], out[kBlock];
    for (int frame = 0; frame < kSeconds * kRate; frame += kBlock) {
        for (int i = 0; i < kBlock; ++i) {
            const int n = frame + i;
            if (n % (kRate / 2) == 0) amplitude = (n / (kRate / 2)) % 2 == 0 ? 0.8 : 0.0; /* pluck, then rest */
            amplitude *= 0.99993;
            phase += 2.0 * M_PI * 110.0 / kRate;
            noise = noise * 1664525u + 1013904223u;
            const double hiss = ((double)(noise >> 8) / 16777216.0 - 0.5) * 0.004;
            const double hum = 0.001 * sin(2.0 * M_PI * 50.0 * n / kRate);
            in[i] = (float)(amplitude * (sin(phase) + 0.4 * sin(2 * phase) + 0.2 * sin(3 * phase)) / 1.6 + hiss + hum);
        }
        const ChannelBuffer input = {in, 1, SAMPLE_FORMAT_FLOAT32, 0, 0};
        const ChannelBuffer output = {out, 1, SAMPLE_FORMAT_FLOAT32, 0, 0};
        int32_t framesOut = 0;
        process(&input, 1, kBlock, &output, 1, &framesOut, &params, &state, &curvePointer);
        for (int i = 0; i < kBlock; ++i) outPeak = fabs(out[i]) > outPeak ? fabs(out[i]) : outPeak;

        if ((frame / kBlock + 1) % (kRate / 4 / kBlock) == 0) {
            /* Read the meters, then reset them as the host does. */
            /* gainMeter holds the combined gain - 0.25 farthest from 0.25. */
            printf("%5.2fs  %6.1f dB  %6.1f dB  %6.1f dB  %7.1f dB  %6.1f dB\n", (double)(frame + kBlock) / kRate,
                   db(state.inputPeak), db(state.envelopePeak), db(outPeak), db(state.gainMeter + 0.25),
                   db(state.gateGain));
            state.inputPeak = 0.0f;
            state.envelopePeak = 0.0f;
            state.gainMeter = -1.0f;
            outPeak = 0.0;
        }
    }
    dlclose(lib);
    return 0;
}
