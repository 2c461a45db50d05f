#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "support/TestBackendHttp.h"

namespace orvel::test {

// The feed service and the profile lookup of the test backend: posts newest first in pages with a
// "before" cursor, likes, comments, follows, deletion of the caller's own posts, and names by id.
// The caller is always `self`. Every route wants a bearer token.
class TestFeedService {
public:
    struct Post {
        QString id;
        QString authorId;
        QString text;
        QStringList media;
        qint64 createdAt = 0;
        QStringList likedBy;
        QList<TestJson> comments;
    };

    explicit TestFeedService(TestHttpsServer& http, QString self = QStringLiteral("me-0001"));

    void setPageSize(int size) { pageSize_ = size; }
    // Adds a post by someone; newer than every earlier one.
    QString addPost(const QString& authorId, const QString& text, QStringList media = {});
    void addComment(const QString& postId, const QString& authorId, const QString& text);
    // Names the profile lookup answers; an id without an entry is answered without "name".
    void setName(const QString& userId, const QString& name) { names_.insert(userId, name); }

    const QList<Post>& posts() const { return posts_; }
    const Post* post(const QString& id) const;
    const QStringList& follows() const { return follows_; }

private:
    TestResponse page(const RecordedRequest& request);
    TestResponse create(const RecordedRequest& request);
    TestResponse onPost(const RecordedRequest& request);
    TestResponse profiles(const RecordedRequest& request);
    TestJson postJson(const Post& post) const;
    Post* find(const QString& id);

    QString self_;
    QList<Post> posts_;  // oldest first
    QStringList follows_;
    QHash<QString, QString> names_;
    int pageSize_ = 20;
    int nextId_ = 1;
    qint64 clock_ = 1765000000000;
};

}  // namespace orvel::test
