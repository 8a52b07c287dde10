#pragma once
// The messages of the requests to the server: list load, save, upload and
// removal. Their boxes are titled CommonTexts::MessageTitle unless said here.

#include <string>
#include <string_view>

#include "core/common_texts.h"
#include "core/text_pair.h"
#include "protocol/server_config.h"

namespace zqc {

struct ProtocolTexts {
    /// No connection to the server could be made (any request).
    static constexpr TextPair NotConnected{"Impossible de se connecter avec le serveur",
                                           "Unable To connect To the server"};
    /// NotConnected with the address tried on a second line, for a message box.
    static std::string NotConnectedTo(const ServerConfig& server);

    // A list load that reached the server but brought no library; each names
    // the server (host, with its port when not 80).
    static std::string ListTimedOut(std::string_view server);
    static std::string ListErrorStatus(std::string_view server, int status);
    static std::string ListTooLarge(std::string_view server);
    static std::string ListIncomplete(std::string_view server);

    // Checks of the save before anything is sent.
    static constexpr TextPair LinkMissing{"Lien manquant", "Link missing"};
    static constexpr TextPair DescriptionOrFileMissing{"Description ou fichier manquant",
                                                       "Description or file missing"};

    // The upload of a new contribution's file.
    /// Title of the box that reports an unreadable file.
    static constexpr TextPair ErrorTitle = CommonTexts::ErrorTitle;
    static constexpr TextPair CannotReadFile{"Impossible de lire le fichier", "Impossible To Read file"};
    static constexpr TextPair ThankYou{"Merci pour cette contribution", "Thank you For this contribution"};

    // The server's refusals (titled ErrorTitle); each names the status code.
    static std::string SaveRefused(int status);
    static std::string UploadRefused(int status);
    static std::string RemovalRefused(int status);

    // Checks of the chosen file before a new contribution is sent.
    static constexpr TextPair FileTooLarge{"Le fichier d\xE9passe la taille maximale de 1Mo",
                                           "The file is larger than the limit of 1Mo"};
    static constexpr TextPair FileUnreadable{"Impossible de lire le fichier choisi", "Unable To read the chosen file"};

    /// The Yes/No question before a removal.
    static constexpr TextPair ConfirmRemoval{"Etes vous certain de supprimer cette contribution ?",
                                             "Are you sure you remove this contribution ?"};
};

}  // namespace zqc
