#pragma once
// The one place that picks the play loop and the play-field view classes the play screen builds.
#include "game/field/fx_layer.h"
#include "game/field/hit_feedback.h"
#include "game/field/judgment_line.h"
#include "game/field/key_rail.h"
#include "game/field/note_node.h"
#include "game/field/rank_medallion.h"
#include "game/field/tilt_gauge.h"
#include "game/play/play_event.h"
#include "game/play/play_loop.h"
#include "game/screens/tutorial_modal.h"

namespace qv::play_set {

using PlayLoop = qv::PlayLoop;
using PlayEvent = qv::PlayEvent;
using PlayEventKind = qv::PlayEventKind;
using PlayInput = qv::PlayInput;
using NoteNode = qv::NoteNode;
using JudgmentLine = qv::JudgmentLine;
using FxLayer = qv::FxLayer;
using RankMedallion = qv::RankMedallion;
using KeyRail = qv::KeyRail;
using TiltGauge = qv::TiltGauge;
using TutorialModal = qv::TutorialModal;

}  // namespace qv::play_set
