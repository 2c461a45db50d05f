#pragma once

#include <QLoggingCategory>

// The chats area's log category ("orvel.chats"). No message text goes into it.
Q_DECLARE_LOGGING_CATEGORY(lcChats)
