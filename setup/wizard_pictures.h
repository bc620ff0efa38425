// The small pictures of the wizard's pages and buttons, drawn here rather
// than shipped as files.
#pragma once

#include "ui/picture.h"

namespace zub {

enum class WizardGlyph { Cancel, Back, Next, Install };

// 16 x 16 pictures for the flat buttons.
ui::TPicture ButtonGlyph(WizardGlyph glyph);
// 32 x 32: a warning triangle with an exclamation mark.
ui::TPicture WarningPicture();
// 32 x 32: a folder.
ui::TPicture FolderPicture();
// 32 x 32: a computer screen.
ui::TPicture ComputerPicture();

}  // namespace zub
