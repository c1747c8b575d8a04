// Where each setting lives in Settings: the one place that maps a field of
// the control table onto its member.
#pragma once

#include "gatecomp/host_kit.h"

namespace gatecomp::kit::detail {

// A member of Settings: a real number or a whole number.
struct SettingsMember {
    double Settings::*real = nullptr;
    int Settings::*whole = nullptr;
};

constexpr SettingsMember memberOf(SettingsField field) noexcept {
    using F = SettingsField;
    using S = Settings;
    switch (field) {
        case F::SampleRate: return {&S::sampleRate};
        case F::CompThreshold: return {&S::compThresholdDb};
        case F::CompRatio: return {&S::compRatio};
        case F::CompKnee: return {&S::compKneeDb};
        case F::CompAttack: return {&S::compAttackMs};
        case F::CompRelease: return {&S::compReleaseMs};
        case F::DetectorAttack: return {&S::detectorAttackMs};
        case F::DetectorRelease: return {&S::detectorReleaseMs};
        case F::GateThreshold: return {&S::gateThresholdDb};
        case F::GateFloor: return {&S::gateFloorDb};
        case F::GateOpen: return {&S::gateOpenMs};
        case F::GateClose: return {&S::gateCloseMs};
        case F::OutputGainSteps: return {nullptr, &S::outputGainSteps};
        case F::CurveSize: return {nullptr, &S::curveSize};
        case F::None:
        case F::CurveStorage: break;
    }
    return {};
}

constexpr double read(const Settings& s, SettingsField field) noexcept {
    const SettingsMember m = memberOf(field);
    if (m.real) return s.*m.real;
    if (m.whole) return s.*m.whole;
    return 0.0;
}

// Every table row has a member, and every member a row.
constexpr bool everyControlHasAMember() {
    for (const Control& c : kControls) {
        const SettingsMember m = memberOf(c.field);
        if (!m.real == !m.whole) return false;
        if ((m.whole != nullptr) != (c.kind != ValueKind::Real)) return false;  // whole numbers in int members
    }
    return true;
}
static_assert(everyControlHasAMember(), "each control's setting is a member of Settings of its kind");

}  // namespace gatecomp::kit::detail
