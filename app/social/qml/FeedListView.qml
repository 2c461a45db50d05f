import QtQuick
import Orvel.Design
import Orvel.Account
import Orvel.Social

// The signed-in feed: the write entry, following by phone and the posts page by page.
Item {
    id: view
    objectName: "feedList"
    property string title
    readonly property alias model: feed

    FeedListModel {
        id: feed
        onNotice: (text) => Kit.showSnack(view, text)
    }

    Component {
        id: findSheet
        FindByPhoneSheet { title: feed.texts.followByPhone }
    }

    Component {
        id: composerSheet
        PostComposerSheet {}
    }

    Component {
        id: commentsSheet
        CommentsSheet {}
    }

    PointerMenu {
        id: postMenu
        property string postId
        onChosen: (key) => { if (key === "delete") feed.removePost(postId) }
    }

    function openComments(postId) {
        Kit.showSheet(view, commentsSheet, { fullHeight: true, showHandle: true,
                                             properties: { feed: feed, postId: postId } })
    }

    function openComposer() {
        const route = Kit.showSheet(view, composerSheet, { fullHeight: true, showHandle: true })
        if (route) route.finished.connect((answer) => { if (answer === true) feed.published() })
    }

    function followByPhone() {
        const route = Kit.showDialog(view, findSheet, {})
        if (route) route.finished.connect((answer) => {
            if (answer !== undefined && answer !== null && typeof answer === "object") feed.follow(answer)
        })
    }

    RefreshList {
        id: refresher
        anchors.fill: parent
        Component.onCompleted: feed.bindRefresh(refresher.model)

        ListView {
            id: list
            objectName: "feed-posts"
            width: refresher.width
            height: refresher.height
            model: feed.postsModel
            spacing: 12
            boundsBehavior: Flickable.DragAndOvershootBounds
            bottomMargin: Kit.bottomContentInset(view)
            header: Column {
                width: list.width
                spacing: 8
                PageTitle { width: parent.width; text: view.title }
                Rectangle {
                    objectName: "feed-compose"
                    x: 16
                    width: parent.width - 32
                    height: 60
                    radius: 18
                    color: Theme.colors.cardSurface
                    Row {
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 12
                        Avatar { name: feed.selfName; avatarId: feed.selfId; size: 36 }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            textFormat: Text.PlainText
                            text: feed.texts.whatsNew
                            color: Theme.colors.textSecondary
                            font.family: Theme.bodyFamily
                            font.pixelSize: 16
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: view.openComposer()
                    }
                }
                LinkButton {
                    objectName: "feed-follow-phone"
                    x: 16
                    label: feed.texts.followByPhone
                    action: () => view.followByPhone()
                }
                Item {
                    visible: feed.loading
                    width: parent.width
                    height: visible ? 80 : 0
                    Spinner {
                        objectName: "feed-loading"
                        anchors.centerIn: parent
                    }
                }
                FeedNote {
                    objectName: "feed-failed"
                    visible: !feed.loading && feed.failed
                    width: parent.width
                    text: feed.failureText
                }
                FeedNote {
                    objectName: "feed-empty"
                    visible: !feed.loading && !feed.failed && feed.posts.length === 0
                    width: parent.width
                    text: feed.texts.empty
                }
            }
            delegate: FeedPostCardView {
                required post
                objectName: "post-" + post.postId
                x: 16
                width: list.width - 32
                deleteLabel: feed.texts.deletePost
                commentsLabel: feed.texts.comments
                onLike: feed.toggleLike(post.postId)
                onComments: view.openComments(post.postId)
                onMenuRequested: (item, x, y) => {
                    postMenu.postId = post.postId
                    postMenu.openAt(item, x, y, [{ key: "delete", title: feed.texts.deletePost, enabled: true }])
                }
            }
            footer: Item {
                width: list.width
                height: feed.loading || feed.failed || feed.posts.length === 0 ? 0 : 96
                visible: height > 0
                FeedNote {
                    objectName: "feed-caught-up"
                    visible: !feed.hasMore
                    width: parent.width
                    title: feed.texts.caughtUp
                }
                LinkButton {
                    objectName: "feed-more"
                    visible: feed.hasMore
                    anchors.centerIn: parent
                    label: feed.texts.showMore
                    action: feed.loadingMore ? null : () => feed.loadMore()
                }
            }
        }
    }
}
