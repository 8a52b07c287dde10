#include "ui/common/look.h"

namespace zqc {

// Adwaita writes labels in its dark grey.
wxColour LabelTextColour() { return wxColour(0x2E, 0x34, 0x36); }

bool LabelsDrawTheirBorder() { return false; }

}  // namespace zqc
