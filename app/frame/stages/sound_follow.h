#pragma once
// The frame's sound stages: the plugin volume and the sounds setting put into effect, the
// sound events handed to the plugins that started the sounds ("sound.wants", "sound.ended"),
// and the media player moved on (stopped when its note has no tab left).

namespace tavrik {

struct App;
class GuiContext;

void follow_sound(App& app);
// While a sound plays, the card's position is drawn again every tenth of a second.
void follow_media_player(App& app, GuiContext& gui);

}  // namespace tavrik
