// The linked stereo plugin: one detector for both channels.
#pragma once

#define DISTRHO_PLUGIN_NAME "Guitar gate and compressor (linked stereo)"
#define DISTRHO_PLUGIN_URI "urn:gatecomp:stereo"
#define DISTRHO_PLUGIN_CLAP_ID "urn.gatecomp.stereo"
#define DISTRHO_PLUGIN_CLAP_FEATURES "audio-effect", "compressor", "gate", "stereo"
// Channels of the audio path; the side-chain key has as many.
#define GATECOMP_PLUGIN_CHANNELS 2
#define GATECOMP_PLUGIN_UNIQUE_ID 'g', 'c', 's', 't'

#include "../plugin_info_common.h"
