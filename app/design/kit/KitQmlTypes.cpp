/*
 * Makes the kit's C++ classes available to QML under the uri the caller chooses, all at major
 * version 1. It has to run before QML that imports that uri is loaded, because type names are
 * resolved at load time.
 */
#include "design/kit/KitQmlTypes.h"

#include <QtQml/qqml.h>

#include "design/gestures/DragWrappers.h"
#include "design/gestures/SwipeGroup.h"
#include "design/gestures/SwipeItems.h"
#include "design/kit/Kit.h"
#include "design/kit/avatar/AvatarFill.h"
#include "design/kit/buttons/BusyRing.h"
#include "design/kit/buttons/Pressable.h"
#include "design/kit/cards/AssistantCardModel.h"
#include "design/kit/cards/DividedColumn.h"
#include "design/kit/forms/ContentInsetScope.h"
#include "design/kit/forms/PasteOverride.h"
#include "design/kit/forms/RefreshArea.h"
#include "design/kit/rows/RowPainters.h"
#include "design/kit/sheets/DraggableSheetArea.h"
#include "design/kit/snacks/SnackScope.h"
#include "design/motion/NavigatorScope.h"

namespace orvel::design {

void registerKitQmlTypes(const char* uri) {
    // Names, creatability and singletons come from each class's QML_* declaration.
    qmlRegisterTypesAndRevisions<PageStack, PageRoute, NavigatorScope, SwipeBackArea>(uri, 1);
    // All calls share one uri and version, so the grouping is only for reading; moving a class
    // between lists changes nothing for QML.
    qmlRegisterTypesAndRevisions<HorizontalDragWrapper, DragWrapper, SwipeGroup, SwipeAction, SwipeActionsRowArea,
                                 SwipeToReplyArea, DismissibleViewerArea, SlideHandleArea>(uri, 1);
    qmlRegisterTypesAndRevisions<Pressable, BusyRing, GapRing, ChevronPainter, TickPainter, DividedColumn, AvatarFill>(
        uri, 1);
    // Kit is declared a singleton, so QML calls it by name and never creates it, unlike the scopes
    // beside it.
    qmlRegisterTypesAndRevisions<ContentInsetScope, PasteOverride, RefreshArea, RefreshModel, DraggableSheetArea,
                                 SnackScope, SnackQueue, Kit>(uri, 1);
    qmlRegisterTypesAndRevisions<AssistantCardModel>(uri, 1);
}

}  // namespace orvel::design
