/*
 * Defines each category under the "vantorel." prefix, enabled from info up by default; the message
 * handler tests that prefix to tell the program's lines from those of other categories.
 */
#include "log/Log.h"

Q_LOGGING_CATEGORY(lcApp, "vantorel.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcTransfer, "vantorel.transfer", QtInfoMsg)
Q_LOGGING_CATEGORY(lcScheduler, "vantorel.scheduler", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMemberDb, "vantorel.memberdb", QtInfoMsg)
Q_LOGGING_CATEGORY(lcGateway, "vantorel.gateway", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNotice, "vantorel.notice", QtInfoMsg)
Q_LOGGING_CATEGORY(lcArchive, "vantorel.archive", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAlerts, "vantorel.alerts", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUi, "vantorel.ui", QtInfoMsg)
