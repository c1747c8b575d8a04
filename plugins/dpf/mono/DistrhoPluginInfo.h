// The one-channel plugin.
#pragma once

#define DISTRHO_PLUGIN_NAME "Guitar gate and compressor (mono)"
#define DISTRHO_PLUGIN_URI "urn:gatecomp:mono"
#define DISTRHO_PLUGIN_CLAP_ID "urn.gatecomp.mono"
#define DISTRHO_PLUGIN_CLAP_FEATURES "audio-effect", "compressor", "gate", "mono"
// Channels of the audio path; the side-chain key has as many.
#define GATECOMP_PLUGIN_CHANNELS 1
#define GATECOMP_PLUGIN_UNIQUE_ID 'g', 'c', 'm', 'o'

#include "../plugin_info_common.h"
