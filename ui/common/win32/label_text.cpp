#include "ui/common/look.h"

namespace zqc {

// Windows writes labels in black.
wxColour LabelTextColour() { return *wxBLACK; }

}  // namespace zqc
