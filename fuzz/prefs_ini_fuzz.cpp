// Feeds arbitrary bytes to the preferences reader: every key read, written back
// and read again from the rewritten bytes must give the same values, and a
// second rewrite must give the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/ini_file.h"
#include "core/preferences.h"

namespace {

zqc::Preferences ReadAll(zqc::IniFile& ini) {
    zqc::Preferences preferences;
    for (const zqc::PreferenceKey& key : zqc::PreferenceKeys) zqc::ReadPreferenceKey(ini, key, preferences);
    return preferences;
}

void WriteAll(zqc::IniFile& ini, const zqc::Preferences& preferences) {
    for (const zqc::PreferenceKey& key : zqc::PreferenceKeys) zqc::WritePreferenceKey(ini, key, preferences);
}

bool SameValues(const zqc::Preferences& a, const zqc::Preferences& b) {
    for (const zqc::PreferenceKey& key : zqc::PreferenceKeys) {
        if (key.type == zqc::PreferenceType::Integer ? a.*key.integerField != b.*key.integerField
                                                     : a.*key.textField != b.*key.textField) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zqc::IniFile ini;
    ini.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    const zqc::Preferences first = ReadAll(ini);
    WriteAll(ini, first);
    const std::string written = ini.Serialize();

    zqc::IniFile again;
    again.Parse(written);
    const zqc::Preferences second = ReadAll(again);
    if (!SameValues(first, second)) std::abort();
    WriteAll(again, second);
    if (again.Serialize() != written) std::abort();
    return 0;
}
