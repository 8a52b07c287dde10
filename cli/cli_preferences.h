#pragma once
// The settings zqc-cli takes from the preferences file.

#include "cli/cli.h"

namespace zqc::cli {

/// Sets preferencesServer, preferencesLanguage and preferencesPostShow of
/// environment from the "General" group of zqc.prefs in the current directory,
/// when it holds them.
void ReadCliPreferences(CliEnvironment& environment);

}  // namespace zqc::cli
