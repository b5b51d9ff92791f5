#pragma once

#include <QLoggingCategory>

// The program's log categories, one per room. Info is on by default, debug off;
// QT_LOGGING_RULES (or --verbose in vantorel-cli) changes that as for any Qt
// program. Lines are made, scrubbed of secrets and sent on by the one message
// handler (LogHandler).
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcTransfer)
Q_DECLARE_LOGGING_CATEGORY(lcScheduler)
Q_DECLARE_LOGGING_CATEGORY(lcMemberDb)
Q_DECLARE_LOGGING_CATEGORY(lcGateway)
Q_DECLARE_LOGGING_CATEGORY(lcNotice)
Q_DECLARE_LOGGING_CATEGORY(lcArchive)
Q_DECLARE_LOGGING_CATEGORY(lcAlerts)
Q_DECLARE_LOGGING_CATEGORY(lcUi)
