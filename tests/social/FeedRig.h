#pragma once

#include <memory>

#include "NetFixture.h"
#include "media/api/MediaApi.h"
#include "social/feed/FeedApi.h"
#include "support/TestBackendMedia.h"
#include "support/TestFeedService.h"

namespace orvel::social::test {

// A FeedApi over the TLS test backend, whose feed, profile and media services all run there.
struct FeedRig {
    orvel::test::TestBackend backend;
    orvel::test::TestFeedService feed{backend.http()};
    orvel::test::TestMediaService media{backend.http()};
    orvel::test::ClientKit kit;
    std::shared_ptr<data::ApiClient> client{kit.client(backend.httpsOrigin())};
    std::shared_ptr<FeedApi> api{std::make_shared<FeedApi>(client, client, std::make_shared<media::MediaApi>(client))};

    int count(const QByteArray& method, const QByteArray& path) {
        int n = 0;
        for (const auto& r : backend.http().requests()) n += r.method == method && r.path == path;
        return n;
    }
};

}  // namespace orvel::social::test
