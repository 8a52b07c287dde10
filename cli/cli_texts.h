#pragma once
// The messages of zqc-cli's add and remove that the program's other texts do
// not already hold.

#include <string>
#include <string_view>

#include "core/common_texts.h"
#include "core/text_pair.h"
#include "workflow/workflow_texts.h"

namespace zqc::cli {

struct CliTexts {
    /// No user name or no password from any source; the editor's refusal.
    static constexpr TextPair MissingCredentials = CommonTexts::MissingUser;

    /// The private directory for a working copy cannot be had; nothing was sent.
    static constexpr TextPair NoPrivateDirectory = WorkflowTexts::NoPrivateDirectory;

    /// The server's list holds no contribution of that xmlfile.
    static std::string NotInList(std::string_view xmlfile) {
        return Lang("Aucune contribution " + std::string(xmlfile) + " sur le serveur",
                    "No contribution " + std::string(xmlfile) + " on the server");
    }

    /// edit of a contribution whose contributor and password are not the user's.
    static std::string NotYours(std::string_view xmlfile) {
        return Lang("La contribution " + std::string(xmlfile) + " n'est pas la v\xF4tre",
                    "The contribution " + std::string(xmlfile) + " is not yours");
    }

    /// The record was changed but its new file did not reach the server.
    static constexpr TextPair ChangedWithoutFile = WorkflowTexts::ChangedWithoutFile;

    /// The record was created but its file did not reach the server.
    static std::string CreatedWithoutFile(std::string_view xmlfile) {
        const std::string name(xmlfile);
        return Lang("La contribution " + name + " est enregistr\xE9" "e sans son fichier ; zqc-cli remove " + name +
                        " la supprime",
                    "The contribution " + name + " was saved without its file; zqc-cli remove " + name +
                        " takes it away");
    }
};

}  // namespace zqc::cli
