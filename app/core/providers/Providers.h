#pragma once

// The reactive provider container: plain, notifier and asynchronous providers, families, the container
// and its QML scope.

#include "core/providers/AsyncValue.h"
#include "core/providers/FutureProvider.h"
#include "core/providers/NotifierProvider.h"
#include "core/providers/Provider.h"
#include "core/providers/ProviderContainer.h"
#include "core/providers/ProviderFamily.h"
#include "core/providers/ProviderScope.h"
