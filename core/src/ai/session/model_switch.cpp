/*
 * Brings the conversation's model in line with the saved AI settings. What to do is decided under
 * the state lock, while events go out and the new model is looked up after its release.
 * apply_model_setting settles the matter itself, leaves a flag for the end of the run, or hands
 * over to switch_now, which reads the settings afresh because Run::finish calls it on its own as
 * well. In a switch the model and its setting key are replaced together, so a failed lookup leaves
 * both as they were.
 */
#include "ai/session/model_switch.h"

#include "ai/runs/request_body.h"
#include "ai/service/catalogue.h"
#include "settings/settings.h"

namespace agendo::ai {

void apply_model_setting(SharedSession& session)
{
    const AiSettings settings = settings::load_ai_settings();
    session.set_web_access(settings.web_access);
    std::optional<AssistantEvent> event;
    bool switch_at_once = false;
    {
        std::lock_guard lock(session.state_mutex);
        State& state = session.state;
        switch (setting_change(state.model_setting_key.value_or(""), settings, state.chosen.has_value(),
                               state.running)) {
        case SettingChange::Unchanged: break;
        case SettingChange::Cleared:
            state.model_setting_key = setting_key(settings);
            event = AssistantEvent{cleared_event(settings)};
            break;
        case SettingChange::SwitchAfterRun:
            // The setting key stays the old one here; otherwise switch_now, called at the run's
            // end, would take the switch as done already.
            state.switch_pending = true;
            event = AssistantEvent{AssistantEvent::Notice{switch_pending_notice(settings)}};
            break;
        case SettingChange::SwitchNow: switch_at_once = true; break;
        }
    }
    if (event) session.emit(std::move(*event));
    if (switch_at_once) switch_now(session);
}

void switch_now(SharedSession& session)
{
    const AiSettings settings = settings::load_ai_settings();
    std::string old_id;
    std::optional<AssistantEvent> cleared;
    {
        std::lock_guard lock(session.state_mutex);
        State& state = session.state;
        // The setting may have been changed back while the switch was waiting; then there is
        // nothing to do and no event is sent.
        if (state.model_setting_key == setting_key(settings)) return;
        if (!state.chosen) {
            state.model_setting_key = setting_key(settings);
            cleared = AssistantEvent{cleared_event(settings)};
        } else {
            old_id = state.chosen->first.id;
        }
    }
    if (cleared) {
        session.emit(std::move(*cleared));
        return;
    }

    auto outcome = select_for_switch(session.provider, settings::config_dir(), now(), settings, old_id);
    if (auto* error = std::get_if<AiErrorInfo>(&outcome)) {
        session.emit({AssistantEvent::Error{std::move(*error)}});
        return;
    }
    const Selection& selection = std::get<Selection>(outcome);
    std::uint64_t tokens = 0;
    {
        std::lock_guard lock(session.state_mutex);
        State& state = session.state;
        state.chosen.emplace(selection.model, selection.header);
        state.model_setting_key = setting_key(settings);
        tokens = estimated_tokens(state.system.value_or(""), state.messages);
    }
    for (AssistantEvent& event : switched_events(selection, old_id, tokens)) session.emit(std::move(event));
}

}  // namespace agendo::ai
