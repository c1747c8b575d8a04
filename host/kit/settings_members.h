// Where each setting lives in Settings and RichSettings: the one place that
// maps a field of the control table onto its member.
#pragma once

#include "gatecomp/host_kit.h"
#include "gatecomp/rich_chain.h"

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
        default: break;  // not a setting, or one of the richer chain's
    }
    return {};
}

// A member that only RichSettings has: a real number, a switch, or the
// 16-bit overs (an enumeration).
struct RichMember {
    double RichSettings::*real = nullptr;
    bool RichSettings::*toggle = nullptr;
    bool int16Overs = false;
    bool gateDetector = false;
};

constexpr RichMember richMemberOf(SettingsField field) noexcept {
    using F = SettingsField;
    using R = RichSettings;
    switch (field) {
        case F::GateHysteresis: return {&R::gateHysteresisDb};
        case F::GateHold: return {&R::gateHoldMs};
        case F::KeyHighPassOn: return {nullptr, &R::keyHighPassOn};
        case F::KeyHighPass: return {&R::keyHighPassHz};
        case F::KeyLowPassOn: return {nullptr, &R::keyLowPassOn};
        case F::KeyLowPass: return {&R::keyLowPassHz};
        case F::KeyListen: return {nullptr, &R::keyListen};
        case F::ExternalKey: return {nullptr, &R::externalKey};
        case F::MakeUp: return {&R::makeUpDb};
        case F::Mix: return {&R::mixPercent};
        case F::Enabled: return {nullptr, &R::enabled};
        case F::GateDetector: return {nullptr, nullptr, false, true};
        case F::Lookahead: return {&R::lookaheadMs};
        case F::Int16Overs: return {nullptr, nullptr, true};
        default: break;
    }
    return {};
}


constexpr double read(const Settings& s, SettingsField field) noexcept {
    const SettingsMember m = memberOf(field);
    if (m.real) return s.*m.real;
    if (m.whole) return s.*m.whole;
    return 0.0;
}

constexpr double readRich(const RichSettings& s, SettingsField field) noexcept {
    if (!isRichField(field)) return read(s, field);
    const RichMember m = richMemberOf(field);
    if (m.real) return s.*m.real;
    if (m.toggle) return s.*m.toggle ? 1.0 : 0.0;
    if (m.int16Overs) return s.int16Overs == Int16Overs::Wrap ? 1.0 : 0.0;
    if (m.gateDetector) return s.gateDetector == GateDetector::Peak ? 1.0 : 0.0;
    return 0.0;
}

// Every table row has a member, and every member a row.
constexpr bool everyControlHasAMember() {
    for (const Control& c : kControls) {
        if (isRichField(c.field)) {
            const RichMember m = richMemberOf(c.field);
            if ((m.real != nullptr) + (m.toggle != nullptr) + m.int16Overs + m.gateDetector != 1) return false;
            if ((m.real != nullptr) != (c.kind == ValueKind::Real)) return false;
            if ((m.toggle != nullptr) != (c.kind == ValueKind::Toggle)) return false;
            continue;
        }
        const SettingsMember m = memberOf(c.field);
        if (!m.real == !m.whole) return false;
        if ((m.whole != nullptr) != (c.kind != ValueKind::Real)) return false;  // whole numbers in int members
    }
    return true;
}
static_assert(everyControlHasAMember(),
              "each control's setting is a member of Settings or RichSettings of its kind");

}  // namespace gatecomp::kit::detail
