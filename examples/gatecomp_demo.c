/*
 * A minimal host: synthesizes three seconds of a plucked guitar string with a
 * hum-and-hiss noise floor between the notes, runs it through the deliverable
 * that suits this processor in blocks of 256 frames, and prints the meters
 * the library keeps, four times a second.
 *
 * usage: gatecomp_demo [--take FILE] [--output FILE] [DELIVERABLE | DIRECTORY]
 *
 * DELIVERABLE is one deliverable file; DIRECTORY holds a platform's
 * deliverables (line<N>/_ZV_<TARGET>.so, .dll on Windows), from which the
 * demo picks the one for this processor. --take and --output write the
 * generated take and the processed output as raw 32-bit float samples, so
 * that runs on different platforms can be compared bit for bit.
 *
 * The host kit loads the deliverable and, from a directory, picks the build
 * as it picks it for every host (gatecomp/host_kit_c.h). The same source
 * builds on Linux and on Windows. On 32-bit x86 it is compiled for SSE2
 * arithmetic, so that the take and the parameters come out the same on every
 * platform.
 */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "gatecomp/gatecomp.h"
#include "gatecomp/host_kit_c.h"

#if defined(_WIN32)
#include <windows.h>

/* The kit's layout: the demo in bin\, the deliverables in
 * lib\gatecomp\i686-windows\line<N>\. */
static const char* defaultDirectory(void) {
    static char dir[MAX_PATH + 64];
    const DWORD length = GetModuleFileNameA(NULL, dir, MAX_PATH);
    char* slash = length > 0 && length < MAX_PATH ? strrchr(dir, '\\') : NULL;
    if (!slash) return "lib\\gatecomp\\i686-windows";
    strcpy(slash, "\\..\\lib\\gatecomp\\i686-windows");
    return dir;
}
#else
static const char* defaultDirectory(void) { return GATECOMP_DEMO_DIST; }
#endif

enum { kRate = 48000, kBlock = 256, kCurveSize = 128, kSeconds = 3 };
static const double kPi = 3.14159265358979323846;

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

static FILE* openRaw(const char* path) {
    if (!path) return NULL;
    FILE* file = fopen(path, "wb");
    if (!file) fprintf(stderr, "cannot write %s\n", path);
    return file;
}

static int writeRaw(FILE* file, const float* samples, size_t count) {
    return !file || fwrite(samples, sizeof *samples, count, file) == count;
}

static int closeRaw(FILE* file, const char* path) {
    if (file && fclose(file) != 0) {
        fprintf(stderr, "cannot write %s\n", path);
        return 0;
    }
    return 1;
}

int main(int argc, char** argv) {
    const char *takePath = NULL, *outputPath = NULL, *where = NULL;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--take") == 0 && i + 1 < argc) {
            takePath = argv[++i];
        } else if (strcmp(argv[i], "--output") == 0 && i + 1 < argc) {
            outputPath = argv[++i];
        } else if (argv[i][0] != '-' && !where) {
            where = argv[i];
        } else {
            fprintf(stderr, "usage: %s [--take FILE] [--output FILE] [DELIVERABLE | DIRECTORY]\n", argv[0]);
            return 2;
        }
    }
    if (!where) where = defaultDirectory();
    char error[512];
    GateCompKitDeliverable* lib = gatecomp_kit_load(where, error, sizeof error);
    if (!lib) {
        fprintf(stderr, "%s\n", error);
        return 1;
    }
    const char* path = gatecomp_kit_path(lib);
    const GateCompProcessFn process = gatecomp_kit_mono(lib);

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

    FILE* takeFile = openRaw(takePath);
    FILE* outputFile = openRaw(outputPath);
    if ((takePath && !takeFile) || (outputPath && !outputFile)) return 1;
    int written = 1;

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
            phase += 2.0 * kPi * 110.0 / kRate;
            noise = noise * 1664525u + 1013904223u;
            const double hiss = ((double)(noise >> 8) / 16777216.0 - 0.5) * 0.004;
            const double hum = 0.001 * sin(2.0 * kPi * 50.0 * n / kRate);
            in[i] = (float)(amplitude * (sin(phase) + 0.4 * sin(2 * phase) + 0.2 * sin(3 * phase)) / 1.6 + hiss + hum);
        }
        const ChannelBuffer input = {in, 1, SAMPLE_FORMAT_FLOAT32, 0, 0};
        const ChannelBuffer output = {out, 1, SAMPLE_FORMAT_FLOAT32, 0, 0};
        int32_t framesOut = 0;
        process(&input, 1, kBlock, &output, 1, &framesOut, &params, &state, &curvePointer);
        for (int i = 0; i < kBlock; ++i) outPeak = fabs(out[i]) > outPeak ? fabs(out[i]) : outPeak;
        written = written && writeRaw(takeFile, in, kBlock) && writeRaw(outputFile, out, kBlock);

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
    gatecomp_kit_unload(lib);
    if (!written) fprintf(stderr, "cannot write the raw samples\n");
    const int closed = closeRaw(takeFile, takePath) & closeRaw(outputFile, outputPath);
    return written && closed ? 0 : 1;
}
