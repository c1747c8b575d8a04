// What the mono and the linked stereo plugin share in the framework's plugin
// description; each folder's DistrhoPluginInfo.h sets the identifiers and the
// channel count (GATECOMP_PLUGIN_CHANNELS) first.
#pragma once

#define DISTRHO_PLUGIN_BRAND "gatecomp"
#define DISTRHO_PLUGIN_HOMEPAGE "urn:gatecomp"
// The editor (plugins/editor), where the build has a display library: a UI
// of DISTRHO_UI_DEFAULT_WIDTH x HEIGHT (the editor's design size) that the
// user may resize, drawn with cairo, or with NanoVG (OpenGL) on Windows.
#ifdef GATECOMP_PLUGIN_EDITOR
#define DISTRHO_PLUGIN_HAS_UI 1
#ifdef GATECOMP_PLUGIN_EDITOR_NANOVG
#define DISTRHO_UI_USE_NANOVG 1
#else
#define DISTRHO_UI_USE_CAIRO 1
#endif
#define DISTRHO_UI_USER_RESIZABLE 1
#define DISTRHO_UI_DEFAULT_WIDTH 1040
#define DISTRHO_UI_DEFAULT_HEIGHT 460
// Editor and processing in one process: the VST3 plugin keeps one component
// and its parameter ids stay those of the plugin without the editor.
#define DISTRHO_PLUGIN_WANT_DIRECT_ACCESS 1
#else
#define DISTRHO_PLUGIN_HAS_UI 0
#endif
#define DISTRHO_PLUGIN_IS_RT_SAFE 1
#define DISTRHO_PLUGIN_IS_SYNTH 0
// The lookahead delays the output; the plugin reports the delay as its latency.
#define DISTRHO_PLUGIN_WANT_LATENCY 1
#define DISTRHO_PLUGIN_WANT_PROGRAMS 1
// Parameter values (and the program) are saved by the framework; there are
// no other state keys.
#define DISTRHO_PLUGIN_WANT_STATE 1
#define DISTRHO_PLUGIN_WANT_FULL_STATE 0
#define DISTRHO_PLUGIN_WANT_TIMEPOS 0
#define DISTRHO_PLUGIN_WANT_MIDI_INPUT 0
#define DISTRHO_PLUGIN_WANT_MIDI_OUTPUT 0
// The audio inputs, then the side-chain key inputs; the audio outputs.
#define DISTRHO_PLUGIN_NUM_INPUTS (2 * GATECOMP_PLUGIN_CHANNELS)
#define DISTRHO_PLUGIN_NUM_OUTPUTS GATECOMP_PLUGIN_CHANNELS
#define DISTRHO_PLUGIN_VST3_CATEGORIES "Fx|Dynamics"
