/*
 * Builds the messages that need a value known only at run time: a server's name, its address or a
 * status code. Apart from NotConnectedTo, each is composed whole in French and in English and
 * handed to Lang as a pair. Accented letters are one-byte escapes such as \xE9, so new text must
 * keep to that encoding.
 */
#include "protocol/protocol_texts.h"

namespace zqc {

namespace {

// A refusal, ended by what the server's answer said.
std::string Refusal(int status, std::string_view french, std::string_view english) {
    // Here 0 means that no status came, so the message says so instead of showing a code.
    if (status == 0) {
        return Lang(std::string(french) + " (pas de r\xE9ponse du serveur)",
                    std::string(english) + " (no answer from the server)");
    }
    const std::string code = std::to_string(status);
    return Lang(std::string(french) + " (statut " + code + ")", std::string(english) + " (status " + code + ")");
}

}  // namespace

std::string ProtocolTexts::NotConnectedTo(const ServerConfig& server) {
    // The system's own text stays first and whole.
    return NotConnected() + "\n" + ServerAddressText(server);
}

std::string ProtocolTexts::ListTimedOut(std::string_view server) {
    // Copied because operator+ does not join a string_view to a literal.
    const std::string name(server);
    return Lang("Le serveur " + name + " n'a pas r\xE9pondu \xE0 temps",
                "The server " + name + " did not answer in time");
}

std::string ProtocolTexts::ListErrorStatus(std::string_view server, int status) {
    const std::string name(server);
    const std::string code = std::to_string(status);
    return Lang("Le serveur " + name + " a r\xE9pondu par une erreur (statut " + code + ")",
                "The server " + name + " answered with an error (status " + code + ")");
}

std::string ProtocolTexts::ListTooLarge(std::string_view server) {
    const std::string name(server);
    // The literal is split after \xE9 because a hex escape takes in every hex digit that follows;
    // unsplit, the next e would be read as part of it.
    return Lang("La liste envoy\xE9" "e par le serveur " + name + " d\xE9passe la taille admise",
                "The list sent by the server " + name + " is larger than allowed");
}

std::string ProtocolTexts::ListIncomplete(std::string_view server) {
    const std::string name(server);
    // Split for the same reason; \xE8 needs no split, as t is not a hex digit.
    return Lang("La liste envoy\xE9" "e par le serveur " + name + " est incompl\xE8te",
                "The list sent by the server " + name + " is not complete");
}

std::string ProtocolTexts::SaveRefused(int status) {
    return Refusal(status, "Le serveur a refus\xE9 d'enregistrer la contribution",
                   "The server refused To save the contribution");
}

std::string ProtocolTexts::UploadRefused(int status) {
    return Refusal(status, "Le serveur a refus\xE9 le fichier de la contribution",
                   "The server refused the file of the contribution");
}

std::string ProtocolTexts::RemovalRefused(int status) {
    return Refusal(status, "Le serveur a refus\xE9 de supprimer la contribution",
                   "The server refused To remove the contribution");
}

}  // namespace zqc
