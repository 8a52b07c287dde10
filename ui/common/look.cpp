/*
 * Builds three shared fonts from one face and hands out references to them; until CreateFonts has
 * run, the accessors return invalid fonts.
 */
#include "ui/common/look.h"

#include <wx/fontenum.h>

namespace zqc {
namespace {

// Left empty here because a real font needs the toolkit started.
wxFont normalFont;
wxFont titleFont;
wxFont linkFont;

wxString FaceName() {
    for (const char* face : {"Arial", "Liberation Sans"}) {
        if (wxFontEnumerator::IsValidFacename(face)) {
            return face;
        }
    }
    return wxString();  // the toolkit's default sans-serif face
}

wxFont MakeFont(int points, bool bold, const wxString& face) {
    wxFontInfo info(points);
    info.Family(wxFONTFAMILY_SWISS);
    // An empty face stays unset, so the toolkit chooses by the Swiss family alone.
    if (!face.empty()) {
        info.FaceName(face);
    }
    if (bold) {
        info.Bold();
    }
    return wxFont(info);
}

}  // namespace

void CreateFonts() {
    const wxString face = FaceName();
    normalFont = MakeFont(10, false, face);
    titleFont = MakeFont(11, true, face);
    linkFont = MakeFont(11, false, face);
}

wxColour ListTextColour() { return *wxBLACK; }
wxColour FieldTextColour() { return *wxBLACK; }

const wxFont& FontNormal() { return normalFont; }
const wxFont& FontTitle() { return titleFont; }
const wxFont& FontLink() { return linkFont; }

}  // namespace zqc
