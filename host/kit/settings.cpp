// Validation of the settings: the accepted range of every field, its human
// name and unit, and the first field that falls outside its range.
#include <cmath>
#include <cstdio>

#include "gatecomp/host_kit.h"

namespace gatecomp::kit {

namespace {

struct FieldInfo {
    SettingsField field;
    const char* name;
    const char* unit;
    FieldRange range;
    const char* rule;
};

// One row per setting, in the order the settings are checked.
constexpr FieldInfo kFields[] = {
    {SettingsField::SampleRate, "sample rate", "Hz", {1000.0, 768000.0}, "must be between 1000 and 768000 Hz"},
    {SettingsField::CompThreshold, "compressor threshold", "dB", {-120.0, 0.0}, "must be between -120 and 0 dBFS"},
    {SettingsField::CompRatio, "compressor ratio", "", {1.0, 100.0}, "must be between 1 (no compression) and 100"},
    {SettingsField::CompKnee, "compressor knee width", "dB", {0.0, 48.0}, "must be between 0 (hard knee) and 48 dB"},
    {SettingsField::CompAttack, "compressor attack", "ms", {0.0, 10000.0}, "must be between 0 and 10000 ms"},
    {SettingsField::CompRelease, "compressor release", "ms", {0.0, 10000.0}, "must be between 0 and 10000 ms"},
    {SettingsField::DetectorAttack, "detector attack", "ms", {0.0, 10000.0}, "must be between 0 and 10000 ms"},
    {SettingsField::DetectorRelease, "detector release", "ms", {0.0, 10000.0}, "must be between 0 and 10000 ms"},
    {SettingsField::GateThreshold, "gate threshold", "dB", {-140.0, 0.0}, "must be between -140 and 0 dBFS"},
    {SettingsField::GateFloor, "gate floor", "dB", {-140.0, 0.0}, "must be between -140 and 0 dB"},
    {SettingsField::GateOpen, "gate open time", "ms", {0.0, 10000.0}, "must be between 0 and 10000 ms"},
    {SettingsField::GateClose, "gate close time", "ms", {0.0, 10000.0}, "must be between 0 and 10000 ms"},
    {SettingsField::OutputGainSteps, "output gain steps", "", {0.0, 30.0},
     "must be a whole number of 6 dB steps from 0 to 30"},
    {SettingsField::CurveSize, "curve size", "", {1.0, 65536.0}, "must be a whole number from 1 to 65536"},
};

const FieldInfo* infoOf(SettingsField field) noexcept {
    for (const FieldInfo& info : kFields) {
        if (info.field == field) return &info;
    }
    return nullptr;
}

// Also false for NaN.
bool within(double value, FieldRange range) noexcept { return value >= range.min && value <= range.max; }

}  // namespace

FieldRange rangeOf(SettingsField field) noexcept {
    const FieldInfo* info = infoOf(field);
    return info ? info->range : FieldRange{0.0, 0.0};
}

const char* nameOf(SettingsField field) noexcept {
    if (field == SettingsField::CurveStorage) return "curve storage";
    const FieldInfo* info = infoOf(field);
    return info ? info->name : "";
}

const char* unitOf(SettingsField field) noexcept {
    const FieldInfo* info = infoOf(field);
    return info ? info->unit : "";
}

double valueOf(const Settings& s, SettingsField field) noexcept {
    switch (field) {
        case SettingsField::SampleRate: return s.sampleRate;
        case SettingsField::CompThreshold: return s.compThresholdDb;
        case SettingsField::CompRatio: return s.compRatio;
        case SettingsField::CompKnee: return s.compKneeDb;
        case SettingsField::CompAttack: return s.compAttackMs;
        case SettingsField::CompRelease: return s.compReleaseMs;
        case SettingsField::DetectorAttack: return s.detectorAttackMs;
        case SettingsField::DetectorRelease: return s.detectorReleaseMs;
        case SettingsField::GateThreshold: return s.gateThresholdDb;
        case SettingsField::GateFloor: return s.gateFloorDb;
        case SettingsField::GateOpen: return s.gateOpenMs;
        case SettingsField::GateClose: return s.gateCloseMs;
        case SettingsField::OutputGainSteps: return s.outputGainSteps;
        case SettingsField::CurveSize:
        case SettingsField::CurveStorage: return s.curveSize;
        case SettingsField::None: break;
    }
    return 0.0;
}

SettingsCheck validate(const Settings& settings) noexcept {
    for (const FieldInfo& info : kFields) {
        if (!within(valueOf(settings, info.field), info.range)) return SettingsCheck{info.field, info.rule};
    }
    return SettingsCheck{};
}

std::string SettingsCheck::message(const Settings& settings) const {
    if (ok()) return "";
    if (field == SettingsField::CurveStorage) return std::string(nameOf(field)) + ": " + rule;
    char value[64];
    std::snprintf(value, sizeof value, "%g", valueOf(settings, field));
    std::string text = std::string(nameOf(field)) + " " + value;
    if (*unitOf(field)) text += std::string(" ") + unitOf(field);
    return text + ": " + rule;
}

}  // namespace gatecomp::kit
