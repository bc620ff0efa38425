// Pictures the program draws itself: its icon and the preparing window's
// small animation.
#pragma once

#include "ui/picture.h"

namespace zub {

// 32 x 32: a box with an arrow pointing into it.
ui::TPicture ProgramIcon();
// 32 x 32, eight frames of 100 ms, looping: a ring of dots with one lit dot
// running round.
ui::TPicture PreparingAnimation();

}  // namespace zub
