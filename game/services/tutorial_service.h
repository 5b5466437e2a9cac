#pragma once
// TutorialService: decides once per run whether a new player should be asked about the interactive
// tutorial. The answer lives in two settings ("onboard_asked", "tutorial_seen") so nobody is asked
// twice; a player with a cleared song counts as experienced. The menu shows the actual prompt.
#include "game/data/settings.h"
#include "game/services/game_data_parts.h"
#include "platform/scene/node.h"
#include "platform/scene/signal.h"

namespace qv {

class TutorialService : public Node {
  public:
    // Reads and writes its two settings, and the records, through `data`.
    explicit TutorialService(GameDataParts data);
    ~TutorialService() override;
    [[nodiscard]] const char* class_name() const override { return "TutorialService"; }
    [[nodiscard]] static TutorialService* get();  // the live service, or null

    void evaluate();                      // runs once by itself, deferred, when the service starts
    [[nodiscard]] bool consume_prompt();  // true once when a prompt is pending; clears it
    void mark_prompt_answered();          // answered or dismissed: "onboard_asked"
    void complete();                      // tutorial finished or skipped: "tutorial_seen"
    void skip_as_returning();             // both of the above

    [[nodiscard]] bool prompted_this_run() const { return _prompted; }
    [[nodiscard]] bool prompt_pending() const { return _pending; }

    Signal<> prompt_required;
    Signal<> state_changed;

  protected:
    void _ready() override;

  private:
    [[nodiscard]] bool seen() const;
    [[nodiscard]] bool asked() const;
    void set_flag_once(SettingKey key, bool already);

    GameDataParts _data;

    bool _prompted = false;
    bool _pending = false;
};

}  // namespace qv
