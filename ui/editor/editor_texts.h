#pragma once
// Every text of the contribution editor window and of its messages.

#include "core/common_texts.h"
#include "core/text_pair.h"

namespace zqc {

struct EditorTexts {
    /// The title in both modes, New and Edit.
    static constexpr TextPair WindowTitle{"Ajout d'une contribution", "Add a new contribution"};

    // Labels and captions, in the order of the form.
    static constexpr TextPair LabelUser{"Utilisateur", "User"};
    static constexpr TextPair LabelVersion{"Zorqa Version", "Zorqa Version"};
    static constexpr TextPair LabelCategory{"Cat\xE9gorie", "Category"};
    static constexpr TextPair LabelDescription{"Description", "Description"};
    static constexpr TextPair LabelLink{"Lien", "Link"};
    static constexpr TextPair LabelFile{"Fichier (Max 1Mo)", "File (Max 1Mo)"};
    static constexpr TextPair ButtonChooseFile{"...", "..."};
    static constexpr TextPair LabelTags{"Tags", "Tags"};
    static constexpr TextPair LabelCompatibility{"Compatibilit\xE9 syst\xE8me d'exploitation.",
                                                 "operating system compatibility."};
    static constexpr TextPair LabelTagWindows{"Window", "Window"};
    static constexpr TextPair LabelTagLinux{"Linux", "Linux"};
    static constexpr TextPair LabelTagMac{"Mac OS", "Mac OS"};
    static constexpr TextPair ButtonSave{"Sauvegarder", "Save"};
    static constexpr TextPair ButtonCancel{"Abandonner", "Cancel"};

    // What a screen reader calls the gadgets that no label names.
    static constexpr TextPair NameLongDescription{"Description d\xE9taill\xE9" "e", "Detailed description"};
    static constexpr TextPair NameChooseFile{"Choisir le fichier", "Choose the file"};
    static constexpr TextPair NameFileInfo{"Chemin complet du fichier", "Full path of the file"};

    // What the fields of a new form hold, the same in both languages.
    /// The items of ComboVersion, the first selected.
    static constexpr TextPair Version451{"4.51", "4.51"};
    static constexpr TextPair Version460{"4.60", "4.60"};
    /// EditLink of a new form.
    static constexpr TextPair LinkPrefix{"http://", "http://"};

    // The open-file requester of ButtonChooseFile.
    static constexpr TextPair ChooseFileInitialName{"*.zq", "*.zq"};
    /// Pairs of a label and its patterns, separated by "|".
    static constexpr TextPair ChooseFileFilter{
        "Zorqa (*.zq *.zqi)|*.zq;*.zqi|Compress (*.zip)|*.zip|Help (*.chm)|*.chm|Acrobat (*.pdf)|*.pdf",
        "Zorqa (*.zq *.zqi)|*.zq;*.zqi|Compress (*.zip)|*.zip|Help (*.chm)|*.chm|Acrobat (*.pdf)|*.pdf"};

    /// The Yes/No/Cancel question when a touched form is closed.
    static constexpr TextPair SaveBeforeClosing{
        "Cette contribution n'est pas sauv\xE9. Voulez vous faire une sauvegarde?",
        "This contribution have not been saved yet. Do you want to save it now ?"};
    /// The refusal to open without a user name and password; its title is lower case.
    static constexpr TextPair MissingUserTitle{"information", "information"};
    static constexpr TextPair MissingUser = CommonTexts::MissingUser;
};

}  // namespace zqc
