import QtQuick
import Orvel.Design
import Orvel.Social

// The feed's sample content without a feed service: stories, three segments and two sample posts.
Item {
    id: face
    objectName: "feedSample"
    property FeedTabModel model

    FontMetrics {
        id: storyText
        font.family: Theme.bodyFamily
        font.pixelSize: 16
    }

    RefreshList {
        id: refresher
        anchors.fill: parent
        Component.onCompleted: face.model.bindSampleRefresh(refresher.model)

        Flickable {
            id: list
            objectName: "feed-sample-list"
            width: refresher.width
            height: refresher.height
            contentHeight: column.implicitHeight + Kit.bottomContentInset(face)
            boundsBehavior: Flickable.DragAndOvershootBounds
            Column {
                id: column
                width: list.width
                PageTitle {
                    width: parent.width
                    text: face.model.texts.title
                    trailing: Component {
                        HeaderAction {
                            objectName: "feed-search"
                            glyph: "search"
                            label: face.model.texts.search
                            action: () => Kit.showComingSoon(face, face.model.texts.search)
                        }
                    }
                }
                ListView {
                    id: stories
                    objectName: "feed-stories"
                    x: 16
                    width: parent.width - 16
                    height: storyText.height + 86
                    orientation: ListView.Horizontal
                    model: face.model.stories
                    header: StoryTile {
                        objectName: "story-own"
                        name: face.model.texts.you
                        label: face.model.texts.ownStory
                        own: true
                        onTapped: Kit.showComingSoon(face, face.model.texts.stories)
                    }
                    delegate: StoryTile {
                        required property var modelData
                        objectName: "story-" + modelData.handle
                        name: modelData.name
                        handle: modelData.handle
                        label: modelData.label
                        onTapped: Kit.showComingSoon(face, face.model.texts.stories)
                    }
                }
                TabHeaderBar {
                    id: segments
                    objectName: "feed-segments"
                    x: 16
                    width: parent.width - 32
                    items: face.model.segments
                    selectedIndex: face.model.segment
                    Component.onCompleted: segments.onSelect = function(index) { face.model.selectSegment(index) }
                }
                Item { width: 1; height: 4 }
                Repeater {
                    model: face.model.segment === 0 ? face.model.samplePosts : []
                    delegate: SamplePostCard {
                        required property var modelData
                        required property int index
                        objectName: "sample-post-" + index
                        x: 16
                        width: column.width - 32
                        post: modelData
                        onLike: face.model.toggleSampleLike(index)
                        onAction: Kit.showComingSoon(face, modelData.action)
                    }
                }
                FeedNote {
                    objectName: "feed-caught-up"
                    visible: face.model.segment === 0
                    width: parent.width
                    title: face.model.texts.caughtUp
                    text: face.model.texts.caughtUpMore
                }
                FeedNote {
                    objectName: "feed-segment-note"
                    visible: face.model.segment !== 0
                    width: parent.width
                    text: face.model.segment === 1 ? face.model.texts.recommendations : face.model.texts.location
                    swan: false
                }
            }
        }
    }
}
