#include "ui/common/look.h"

namespace zqc {

// Windows writes labels in black.
wxColour LabelTextColour() { return *wxBLACK; }

bool LabelsDrawTheirBorder() { return true; }

}  // namespace zqc
