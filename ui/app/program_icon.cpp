/*
 * Decodes the embedded PNG pictures into one bundle, then hands that same bundle to the given
 * window and to the toolkit as the default for later windows.
 */
#include "ui/app/program_icon.h"

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/toplevel.h>

#include "ui/app/toolkit.h"

namespace zqc {

wxIconBundle ProgramIconBundle() {
    // Added only when absent, so repeated calls do not register it twice; wxImage owns the handler
    // from here on.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
    wxIconBundle bundle;
    for (const ProgramIconPng& picture : ProgramIconPngs()) {
        wxMemoryInputStream stream(picture.png.data(), picture.png.size());
        wxImage image;
        if (!image.LoadFile(stream, wxBITMAP_TYPE_PNG)) continue;
        wxIcon icon;
        icon.CopyFromBitmap(wxBitmap(image));
        if (icon.IsOk()) bundle.AddIcon(icon);
    }
    return bundle;
}

void UseProgramIcon(wxTopLevelWindow& window) {
    const wxIconBundle bundle = ProgramIconBundle();
    window.SetIcons(bundle);
    UseAsDefaultIcon(bundle);
}

}  // namespace zqc
