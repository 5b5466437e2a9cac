#pragma once
// The one place that picks the screen and overlay classes the main scene builds.
#include "game/field/fx_layer.h"
#include "game/field/judgment_line.h"
#include "game/screens/age_gate.h"
#include "game/screens/first_run_setup.h"
#include "game/screens/game_screen.h"
#include "game/screens/menu_screen.h"
#include "game/screens/privacy_consent.h"
#include "game/screens/rest_notice.h"
#include "game/screens/studio_splash.h"

namespace qv::screen_set {

using MenuScreen = qv::MenuScreen;
using GameScreen = qv::GameScreen;
using StudioSplash = qv::StudioSplash;
using PrivacyConsent = qv::PrivacyConsent;
using AgeGate = qv::AgeGate;
using RestNotice = qv::RestNotice;
using FirstRunSetup = qv::FirstRunSetup;
using JudgmentLine = qv::JudgmentLine;
using FxLayer = qv::FxLayer;

}  // namespace qv::screen_set
