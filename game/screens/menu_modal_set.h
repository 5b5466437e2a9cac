#pragma once
// The one place that picks the modal classes the menu hosts from other parts of the game.
#include "game/screens/settings_modal.h"
#include "game/screens/tutorial_modal.h"
#include "game/screens/tutorial_run.h"

namespace qv::menu_modal_set {

using SettingsModal = qv::SettingsModal;
using TutorialModal = qv::TutorialModal;
using TutorialRun = qv::TutorialRun;

}  // namespace qv::menu_modal_set
