#pragma once
// The messages of the requests to the server: list load, save, upload and
// removal. Their boxes are titled CommonTexts::MessageTitle unless said here.

#include "core/text_pair.h"

namespace zqc {

struct ProtocolTexts {
    /// No connection to the server could be made (any request).
    static constexpr TextPair NotConnected{"Impossible de se connecter avec le serveur",
                                           "Unable To connect To the server"};

    // Checks of the save before anything is sent.
    static constexpr TextPair LinkMissing{"Lien manquant", "Link missing"};
    static constexpr TextPair DescriptionOrFileMissing{"Description ou fichier manquant",
                                                       "Description or file missing"};

    // The upload of a new contribution's file.
    /// Title of the box that reports an unreadable file.
    static constexpr TextPair ErrorTitle{"Erreur", "Error"};
    static constexpr TextPair CannotReadFile{"Impossible de lire le fichier", "Impossible To Read file"};
    static constexpr TextPair ThankYou{"Merci pour cette contribution", "Thank you For this contribution"};

    /// The Yes/No question before a removal.
    static constexpr TextPair ConfirmRemoval{"Etes vous certain de supprimer cette contribution ?",
                                             "Are you sure you remove this contribution ?"};
};

}  // namespace zqc
