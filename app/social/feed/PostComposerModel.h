/*
 * Gives QML a draft to edit and asynchronous actions on it, whose progress shows through
 * `sending`, `error` and the signals. Text edits have a signal of their own, so typing does not
 * make QML read the photo names and labels again.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "core/providers/ScopedViewModel.h"
#include "social/feed/FeedApi.h"

namespace orvel::social {

// The post composer: a text of up to 2000 characters and up to 10 photos from the attachment
// source, published through the feed client; `published` once the post exists.
class PostComposerModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QStringList photoNames READ photoNames NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
public:
    using ScopedViewModel::ScopedViewModel;

    const QString& text() const { return text_; }
    void setText(const QString& text);
    QStringList photoNames() const;
    const std::vector<PostPhoto>& photos() const { return photos_; }
    bool sending() const { return sending_; }
    const QString& error() const { return error_; }
    QVariantMap texts() const;

    Q_INVOKABLE void pickPhotos();
    Q_INVOKABLE void removePhoto(int index);
    Q_INVOKABLE void publish();

signals:
    void textChanged();
    void changed();
    void published();

protected:
    // Nothing to prepare: each action reads what it needs from the container when it is called.
    void attached() override {}
    void retranslate() override { emit changed(); }

private:
    // The coroutines live outside the class and write its private state when they resume.
    friend struct ComposerSteps;
    QString text_;
    std::vector<PostPhoto> photos_;
    bool sending_ = false;
    bool picking_ = false;
    // Set by a failed publish or by one photo too many, and cleared when the next publish starts.
    QString error_;
};

}  // namespace orvel::social
