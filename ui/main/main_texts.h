#pragma once
// Every text of the main window, its category and contributor filters and the
// details of the selected contribution, as French/English pairs.

#include <string>
#include <string_view>
#include <vector>

#include "core/text_pair.h"
#include "listing/listing_texts.h"

namespace zqc {

/// The listing's texts (ListCategories' first two rows) are its own.
struct MainTexts : ListingTexts {
    /// "Zorqa Contribution (" + version + ")", the same in both languages.
    static std::string WindowTitle(std::string_view programVersion);

    // Tool tips of the toolbar.
    static constexpr TextPair ButtonNewTip{"Nouvelle contribution", "New contribution"};
    static constexpr TextPair ButtonViewTip{"Visualiser une contribution", "View contribution"};
    static constexpr TextPair ButtonEditTip{"Editer contribution", "Edit contribution"};
    /// The tool tip that ApplyLanguage gives ButtonCopy, until a row is selected.
    static constexpr TextPair ButtonCopyTip{"Copier en m\xE9moire.", "Copy in memory."};
    static constexpr TextPair ButtonDeleteTip{"Supprimer une contribution", "Delete contribution"};
    static constexpr TextPair ButtonDownloadTip{"T\xE9l\xE9" "charger", "Download"};
    static constexpr TextPair ButtonPreferencesTip{"Preference (Ctrl+P)", "Preference (Ctrl+P)"};
    /// What a screen reader calls ButtonReload, which has no tool tip.
    static constexpr TextPair ButtonReloadName{"Recharger la liste", "Reload list"};
    /// What a screen reader calls DetailsArea.
    static constexpr TextPair DetailsAreaName{"D\xE9tails de la contribution", "Contribution details"};
    /// ButtonCopy once a contribution whose file can be copied is selected.
    static constexpr TextPair ButtonCopyTipCopyable{"Copie (m\xE9moire et/ou editeur).",
                                                    "Copy (Memory and/or Editor)."};
    /// ButtonCopy once a zip, pdf or chm file, or one without extension, is selected.
    static constexpr TextPair ButtonCopyTipNotCopyable{
        "Fichier zip ou acrobat. Copie impossible en m\xE9moire.",
        "Zip or Acrobat File : Can not copy in memory."};

    // The operating system filter.
    static constexpr TextPair LabelOS{"Syst\xE9me d'exploitation", "Operating System."};
    static constexpr TextPair LabelWindows{"Window", "Window"};
    static constexpr TextPair LabelLinux{"Linux", "Linux"};
    static constexpr TextPair LabelMac{"Mac OSX", "Mac OSX"};

    // The contributor and category filters.
    static constexpr TextPair LabelContributors{"Contributeurs", "Contributors"};
    /// Row 0 of ComboContributor: every contributor.
    static constexpr TextPair ContributorAll{"Tous", "Alls"};
    static constexpr TextPair LabelCategories{"Cat\xE9gories", "Cat\xE9gories"};

    // The contribution list; the headers keep the language they were built in.
    static constexpr TextPair LabelLast{"Derni\xE9res contributions :", "Last contributions :"};
    static constexpr TextPair ColumnDate{"      Date", "      Date"};
    static constexpr TextPair ColumnVersion{"Z.Q. Version", "Z.Q. Version"};
    static constexpr TextPair ColumnDescription{"Description", "Description"};
    static constexpr TextPair ColumnContributor{"Contributeur", "Contributor"};
    static constexpr TextPair ColumnCategory{"Cat\xE9gorie", "Category"};

    /// The five column headers of ListContributions, left to right.
    static std::vector<std::string> ColumnHeaders();

    static constexpr TextPair LabelStayOnTop{"Toujours visible", "Stay on top"};

    // What a screen reader calls the picture of a list row, by its kind.
    static constexpr TextPair PictureArchive{"archive", "archive"};
    static constexpr TextPair PictureHelp{"fichier d'aide", "help file"};
    static constexpr TextPair PicturePdf{"PDF", "PDF"};
    static constexpr TextPair PictureCode{"code", "code"};
    static constexpr TextPair PictureLink{"lien", "link"};

    // The operating systems named after the short description in DetailsTitle.
    static constexpr TextPair DetailsWindows{"Window", "Window"};
    static constexpr TextPair DetailsLinux{"Linux", "Linux"};
    static constexpr TextPair DetailsMac{"Mac", "Mac"};
};

}  // namespace zqc
