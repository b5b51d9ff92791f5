#pragma once

#include <QString>

namespace vantorel {

// The secrets no log line may hold: registered where they come into being (the
// database password, the SMS key and secret, the device key, every password,
// temporary password and code the program handles), replaced by "***" in every
// line the handler makes. Thread-safe; a secret stays registered for the run.
void registerSecret(const QString& secret);

// The text with every registered secret (as typed, and percent-encoded as a
// form or a URL carries it) replaced by "***" where it stands as a token of its
// own: the characters just before and after it are no letters or digits.
QString scrubSecrets(QString text);

// Forgets every secret: for tests only.
void forgetSecretsForTest();

} // namespace vantorel
