#pragma once

#include <QString>

namespace gui {

// The folder (or image) last chosen, kept between runs in the user's settings
// ($XDG_CONFIG_HOME/trovik/trovik.conf); empty when none was kept or it is gone.
QString rememberedFolder();
void rememberFolder(const QString& path);

}  // namespace gui
