/*
 * Guitar gate/compressor processing library: the records that cross the
 * library boundary and the two entry points.
 *
 * Every record is allocated, initialised and owned by the host. An entry point
 * uses them only while it runs and keeps no pointer afterwards. The layouts are
 * binary interfaces (little-endian 32-bit words, IEEE-754 single-precision
 * floats, two's-complement integers); the assertions at the end of this header
 * pin them down on every platform the library ships for.
 *
 * Usable from C (C11 or later) and C++.
 */
#ifndef GATECOMP_GATECOMP_H
#define GATECOMP_GATECOMP_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define GATECOMP_CALL __cdecl
#else
#define GATECOMP_CALL
#endif

#if defined(GATECOMP_BUILDING_LIBRARY)
#if defined(_WIN32)
#define GATECOMP_API __declspec(dllexport)
#else
#define GATECOMP_API __attribute__((visibility("default")))
#endif
#else
#define GATECOMP_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Sample format codes of ChannelBuffer.format. Any other code means that the
 * call processes nothing. */
enum SampleFormat {
    SAMPLE_FORMAT_FLOAT32 = 1, /* 32-bit float, nominal full scale +-1.0, no limiting */
    SAMPLE_FORMAT_INT16 = 3    /* 16-bit signed integer */
};

/* Where one channel's samples lie. An entry point receives an array of these.
 * `stride` counts samples, not bytes, and may be zero or negative. Only the
 * `format` of input descriptor 0 is ever read; it governs every buffer of the
 * call. The reserved words are never read or written. 20 bytes on 32-bit
 * platforms, 24 bytes on x86-64. */
typedef struct ChannelBuffer {
    void* data;
    int32_t stride;
    int32_t format;
    uint32_t reserved0;
    uint32_t reserved1;
} ChannelBuffer;

/* The thirteen settings, already in per-sample coefficients, linear levels and
 * table indices. Smoothing coefficients are retention factors:
 * new = target + coefficient * (old - target). Never written by the library. */
typedef struct GateCompParams {
    float envReleaseCoef;  /* envelope, detector input not above the envelope */
    float envAttackCoef;   /* envelope, detector input above the envelope */
    float curveMinLevel;   /* lower limit of the curve lookup level */
    int32_t curveSize;     /* steps of the gain curve; it has curveSize + 1 entries */
    int32_t curveOffset;   /* index of entry 0 in the array the curve pointer designates */
    float compAttackCoef;  /* compressor gain, curve target not above the gain */
    float compReleaseCoef; /* compressor gain, curve target above the gain */
    float gateThreshold;   /* envelope level below which the gate closes */
    float gateFloorGain;   /* gain the gate moves toward while closed */
    float gateOpenCoef;    /* gate gain, gate target above the gate gain */
    float gateCloseCoef;   /* gate gain otherwise */
    float curveGainScale;  /* factor applied to every curve entry read */
    int32_t outputShift;   /* output multiplier 2^outputShift; low five bits used */
} GateCompParams;

/* What carries the processing from frame to frame and call to call. The host
 * initialises all six fields and may read or overwrite them between calls.
 * Meters: inputPeak and envelopePeak are only raised (write 0 to reset);
 * gainMeter is reset at the next frame when it holds a value below -0.999
 * (write -1.0 to start a new measurement). */
typedef struct GateCompState {
    float inputPeak;
    float envelope;
    float envelopePeak;
    float compGain;
    float gateGain;
    float gainMeter;
} GateCompState;

/* One entry point for one channel, one for one channel or a linked pair.
 *
 * mono:   numInputChannels 1 processes inputs[0] into outputs[0]; any other
 *         value processes nothing and reads no descriptor.
 * stereo: numInputChannels 1 processes one channel; every other value processes
 *         the linked pair inputs[0..1] into outputs[0..1].
 *
 * numFrames <= 0 processes nothing. *numFramesOut receives numFrames on every
 * call. numOutputChannels is never read. curveTable points to the curve
 * pointer, which is read at the start of every call; curve entry k is
 * (*curveTable)[curveOffset + k] for k in 0..curveSize. */
typedef void(GATECOMP_CALL* GateCompProcessFn)(const ChannelBuffer* inputs, int32_t numInputChannels,
                                               int32_t numFrames, const ChannelBuffer* outputs,
                                               int32_t numOutputChannels, int32_t* numFramesOut,
                                               const GateCompParams* params, GateCompState* state,
                                               const float* const* curveTable);

GATECOMP_API void GATECOMP_CALL GuitarGateCompMproc(const ChannelBuffer* inputs, int32_t numInputChannels,
                                                    int32_t numFrames, const ChannelBuffer* outputs,
                                                    int32_t numOutputChannels, int32_t* numFramesOut,
                                                    const GateCompParams* params, GateCompState* state,
                                                    const float* const* curveTable);

GATECOMP_API void GATECOMP_CALL GuitarGateCompSproc(const ChannelBuffer* inputs, int32_t numInputChannels,
                                                    int32_t numFrames, const ChannelBuffer* outputs,
                                                    int32_t numOutputChannels, int32_t* numFramesOut,
                                                    const GateCompParams* params, GateCompState* state,
                                                    const float* const* curveTable);

#ifdef __cplusplus
} /* extern "C" */
#define GATECOMP_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define GATECOMP_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

GATECOMP_STATIC_ASSERT(sizeof(float) == 4 && sizeof(int32_t) == 4, "32-bit words");
GATECOMP_STATIC_ASSERT(sizeof(GateCompParams) == 52, "GateCompParams is thirteen words");
GATECOMP_STATIC_ASSERT(offsetof(GateCompParams, curveSize) == 12, "GateCompParams layout");
GATECOMP_STATIC_ASSERT(offsetof(GateCompParams, compAttackCoef) == 20, "GateCompParams layout");
GATECOMP_STATIC_ASSERT(offsetof(GateCompParams, curveGainScale) == 44, "GateCompParams layout");
GATECOMP_STATIC_ASSERT(offsetof(GateCompParams, outputShift) == 48, "GateCompParams layout");
GATECOMP_STATIC_ASSERT(sizeof(GateCompState) == 24, "GateCompState is six floats");
GATECOMP_STATIC_ASSERT(offsetof(GateCompState, gainMeter) == 20, "GateCompState layout");
#if UINTPTR_MAX == 0xFFFFFFFFu
GATECOMP_STATIC_ASSERT(sizeof(ChannelBuffer) == 20, "ChannelBuffer is five 32-bit words");
GATECOMP_STATIC_ASSERT(offsetof(ChannelBuffer, stride) == 4, "ChannelBuffer layout");
GATECOMP_STATIC_ASSERT(offsetof(ChannelBuffer, format) == 8, "ChannelBuffer layout");
GATECOMP_STATIC_ASSERT(offsetof(ChannelBuffer, reserved1) == 16, "ChannelBuffer layout");
#else
GATECOMP_STATIC_ASSERT(sizeof(ChannelBuffer) == 24, "ChannelBuffer is 24 bytes with 64-bit pointers");
GATECOMP_STATIC_ASSERT(offsetof(ChannelBuffer, stride) == 8, "ChannelBuffer layout");
GATECOMP_STATIC_ASSERT(offsetof(ChannelBuffer, format) == 12, "ChannelBuffer layout");
GATECOMP_STATIC_ASSERT(offsetof(ChannelBuffer, reserved1) == 20, "ChannelBuffer layout");
#endif

#endif /* GATECOMP_GATECOMP_H */
