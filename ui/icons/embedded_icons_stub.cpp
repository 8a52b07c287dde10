// Placeholder until the rendered pictures are embedded.
#include "ui/icons/embedded_icons.h"

namespace zqc {

EmbeddedIcon EmbeddedIconData(IconId) { return {}; }

}  // namespace zqc
