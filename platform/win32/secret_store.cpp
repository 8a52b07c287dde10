// The secret store over the Windows Credential Manager: one generic
// credential per entry, kept for this user on this machine. The secret is
// the credential's blob, as UTF-8 bytes.

#include "platform/secret_store.h"

#include <windows.h>
#include <wincred.h>

#include <string>

#include "platform/win32/wide_text.h"

namespace zqc::platform {

namespace {

// Keeps the program's credentials apart from every other program's.
constexpr wchar_t kTargetPrefix[] = L"zqc:";

// The credential's name for entry; false when entry is not UTF-8 without
// zero bytes (a name cut short or mangled would reach another entry).
bool TargetName(const std::string& entry, std::wstring& target) {
    std::wstring wide;
    if (entry.empty() || !win32::Widen(CP_UTF8, entry, wide)) return false;
    target = kTargetPrefix + wide;
    return target.size() <= CRED_MAX_GENERIC_TARGET_NAME_LENGTH;
}

bool IsUtf8WithoutZero(const std::string& text) {
    std::wstring ignored;
    return win32::Widen(CP_UTF8, text, ignored);
}

}  // namespace

SecretLookup LoadSecret(const std::string& entry) {
    SecretLookup result;
    std::wstring target;
    if (!TargetName(entry, target)) return result;
    PCREDENTIALW credential = nullptr;
    if (!::CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
        if (::GetLastError() == ERROR_NOT_FOUND) result.status = SecretStoreStatus::Ok;
        return result;
    }
    std::string secret(reinterpret_cast<const char*>(credential->CredentialBlob), credential->CredentialBlobSize);
    // The blob is about to be freed; its copy of the secret must not linger.
    ::SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
    ::CredFree(credential);
    // Only this program writes under the prefix, in UTF-8; anything else is
    // not a secret it can hand on.
    if (!IsUtf8WithoutZero(secret)) {
        ::SecureZeroMemory(secret.data(), secret.size());
        return result;
    }
    result.status = SecretStoreStatus::Ok;
    if (!secret.empty()) result.secret = std::move(secret);
    return result;
}

SecretStoreStatus SaveSecret(const std::string& entry, const std::string& secret) {
    std::wstring target;
    if (!TargetName(entry, target) || !IsUtf8WithoutZero(secret)) return SecretStoreStatus::Unavailable;
    if (secret.empty()) {
        if (::CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0) || ::GetLastError() == ERROR_NOT_FOUND) {
            return SecretStoreStatus::Ok;
        }
        return SecretStoreStatus::Unavailable;
    }
    if (secret.size() > CRED_MAX_CREDENTIAL_BLOB_SIZE) return SecretStoreStatus::Unavailable;

    std::wstring comment = L"Zorqa Contribution password";
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = target.data();
    credential.Comment = comment.data();
    credential.CredentialBlobSize = static_cast<DWORD>(secret.size());
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(const_cast<char*>(secret.data()));
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    return ::CredWriteW(&credential, 0) ? SecretStoreStatus::Ok : SecretStoreStatus::Unavailable;
}

}  // namespace zqc::platform
