#pragma once

#include "common/Clock.h"
#include "common/Config.h"
#include "common/ExchangeCalendar.h"
#include "common/Messages.h"
#include "common/ProgramFolder.h"

namespace vantorel {

// What every window is handed at creation instead of reaching for globals.
struct AppContext {
    Messages& messages;
    const Clock& clock;
    ProgramFolder folder;
    Config config;
    // The exchange's trading days, with the member's corrections.
    ExchangeCalendar calendar{};
};

} // namespace vantorel
