#pragma once
// The embedded pictures decoded for the toolkit.

#include "ui/icons/embedded_icons.h"

#include <wx/bitmap.h>

namespace zqc {

/// Decodes the fourteen pictures once; a picture that cannot be decoded stays
/// an invalid bitmap (its button or row then shows none).
void DecodeIcons();

/// A decoded picture at its own size; invalid when missing.
const wxBitmap& IconBitmap(IconId id);

/// A picture at the system's small-icon size (normally 16 x 16), scaled where
/// its size differs; invalid when missing.
const wxBitmap& SmallIconBitmap(IconId id);

}  // namespace zqc
