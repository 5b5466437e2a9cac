#pragma once
// What a play needs from the player's settings, as one plain value: the play code reads this and never
// the settings record, so judging, chart preparation and the simulator run without the data service.
namespace qv {

struct PlayConfig {
    double assist_delta = 0.0;     // s added to every judgement window (negative narrows)
    bool touch = false;            // touch mode: wider windows and radii, field scale, wider lines
    bool handheld = false;         // a real handheld: touch times take the touch lead
    double offset = 0.0;           // s added to the song clock
    double note_speed = 1.1;       // 0.5..2.0
    double touch_lead = 0.0;       // s subtracted from touch times: 0..0.04 on a handheld, else 0
    double tilt_threshold = 10.0;  // degrees of tilt a pulse note asks for
    double fx_scale = 1.0;         // effects level, which scales the miss shake

    [[nodiscard]] bool desktop() const { return !touch; }
};

}  // namespace qv
