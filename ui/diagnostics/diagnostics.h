#pragma once

// What the program says on standard error. Each part warns through its own category of the
// plektaro family, and each message is its whole line as the user reads it, prefix included
// ("plektaro: sponsor panels stay empty: …"). Sounds say theirs through audio::warn().
#include <QLoggingCategory>

namespace plektaro::diagnostics {

Q_DECLARE_LOGGING_CATEGORY(sponsorLog) // plektaro.sponsor: sponsor panels that stay empty

// Installs the program's message handler: a message of a plektaro category goes to standard
// error as it is, one line in one write, whatever message pattern is set; every other message
// goes where Qt would send it. Called first thing in main(), and by the tests' main as well.
void installDiagnostics();

} // namespace plektaro::diagnostics
