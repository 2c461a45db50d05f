#pragma once

// The reactive provider container: plain, notifier and asynchronous providers, families, the container
// and its QML scope.

#include "foundation/providers/AsyncValue.h"
#include "foundation/providers/FutureProvider.h"
#include "foundation/providers/NotifierProvider.h"
#include "foundation/providers/Provider.h"
#include "foundation/providers/ProviderContainer.h"
#include "foundation/providers/ProviderFamily.h"
#include "foundation/providers/ProviderScope.h"
