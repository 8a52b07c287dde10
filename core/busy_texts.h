#pragma once
// The line that the busy indicator shows while a worker downloads or uploads.

#include "core/text_pair.h"

namespace zqc {

struct BusyTexts {
    /// While a contribution's file is fetched (six dots).
    static constexpr TextPair Loading{"Chargement en cours ......", "Loading in progress ......"};
    /// While a new contribution's file is uploaded (four dots).
    static constexpr TextPair Uploading{"Envoie du fichier encours ....", "File upload in progress ...."};
};

}  // namespace zqc
