/*
 * Defines the chats' log category; debug messages are off by default.
 */
#include "chats/ChatsLog.h"

Q_LOGGING_CATEGORY(lcChats, "orvel.chats", QtInfoMsg)
