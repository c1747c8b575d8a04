/*
 * The host kit's loading and build choice for hosts written in C: the
 * deliverable suited to this processor (the kit's pickBuild), or a given
 * deliverable file, mapped with the kit's loader and checked as the kit
 * checks it (gatecomp/host_kit.h, Deliverable). Link with the static library
 * gatecomp_host_kit and the C++ runtime (a C++ linker, or -lstdc++; -ldl on
 * Linux).
 */
#ifndef GATECOMP_HOST_KIT_C_H
#define GATECOMP_HOST_KIT_C_H

#include <stddef.h>

#include "gatecomp/gatecomp.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct GateCompKitDeliverable GateCompKitDeliverable;

/*
 * Maps `where`: one deliverable file (a name ending in ".so", ".dll" on
 * Windows), or the deliverable directory of one platform
 * (<dir>/line<N>/_ZV_<TARGET>.so), from which the build suited to this
 * processor is taken. Returns NULL when it cannot, with the reason in `error`
 * (at most errorSize bytes with the terminating zero; error may be NULL when
 * errorSize is 0).
 */
GateCompKitDeliverable* gatecomp_kit_load(const char* where, char* error, size_t errorSize);

GateCompProcessFn gatecomp_kit_mono(const GateCompKitDeliverable* deliverable);   /* GuitarGateCompMproc */
GateCompProcessFn gatecomp_kit_stereo(const GateCompKitDeliverable* deliverable); /* GuitarGateCompSproc */
/* The file that was mapped. */
const char* gatecomp_kit_path(const GateCompKitDeliverable* deliverable);

/* Unmaps the deliverable; NULL is ignored. */
void gatecomp_kit_unload(GateCompKitDeliverable* deliverable);

#ifdef __cplusplus
}
#endif

#endif
